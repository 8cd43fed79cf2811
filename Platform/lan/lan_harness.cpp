#include "Platform/lan/lan_harness.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sched.h>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Platform/files/paths.h"
#include "Platform/network/socket.h"
#include "Platform/testing/eventually.h"

extern char** environ;

namespace quorix::lan {

namespace {

constexpr const char* kNamePrefix = "qxlan-";
constexpr std::uint32_t kFirstAddress = 0xC6120000u + 10;  // 198.18.0.10

std::vector<char*> cStrings(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

bool ip(const std::vector<std::string>& arguments, std::string& why) {
  std::vector<std::string> argv = {"ip"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  std::string output;
  if (runCommand(argv, &output) == 0) return true;
  why = "ip";
  for (std::size_t i = 1; i < argv.size(); ++i) why += " " + argv[i];
  why += ": " + output;
  return false;
}

// Kills every process still inside a namespace, then removes it.
void removeNetns(const std::string& netns) {
  std::string pids;
  if (runCommand({"ip", "netns", "pids", netns}, &pids) == 0) {
    std::istringstream in(pids);
    long pid = 0;
    while (in >> pid) {
      if (pid > 1 && pid != ::getpid()) ::kill(static_cast<pid_t>(pid), SIGKILL);
    }
  }
  runCommand({"ip", "netns", "del", netns});
  std::error_code ignored;
  std::filesystem::remove_all("/etc/netns/" + netns, ignored);
}

std::atomic<int> gLanCounter{0};

// True once the process runs inside the namespace, or when there is nothing
// to wait for (the process or the namespace is gone).
bool joinedOrGone(pid_t pid, const std::string& netns) {
  struct stat target {};
  struct stat current {};
  if (::stat(("/run/netns/" + netns).c_str(), &target) != 0) return true;
  if (::stat(("/proc/" + std::to_string(pid) + "/ns/net").c_str(), &current) != 0) return true;
  return current.st_dev == target.st_dev && current.st_ino == target.st_ino;
}

}  // namespace

int runCommand(const std::vector<std::string>& argvIn, std::string* output) {
  std::vector<std::string> argv = argvIn;
  std::vector<char*> args = cStrings(argv);
  int pipeFds[2];
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
  pid_t pid = 0;
  const int rc = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipeFds[1]);
  std::string text;
  char chunk[4096];
  for (;;) {
    const ssize_t n = ::read(pipeFds[0], chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(chunk, static_cast<std::size_t>(n));
  }
  ::close(pipeFds[0]);
  if (output) *output = text;
  if (rc != 0) return -1;
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

LanProcess::LanProcess(pid_t pid, std::string stdoutPath, std::string stderrPath)
    : pid_(pid), stdoutPath_(std::move(stdoutPath)), stderrPath_(std::move(stderrPath)) {}

LanProcess::~LanProcess() {
  if (!reaped_) {
    ::kill(pid_, SIGKILL);
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
  }
}

bool LanProcess::waitForExit(std::chrono::milliseconds timeout, int& status) {
  bool failed = false;
  const bool ended = quorix::testing::eventually(
      [&] {
        if (reaped_) return true;
        int raw = 0;
        const pid_t done = ::waitpid(pid_, &raw, WNOHANG);
        if (done == pid_) {
          reaped_ = true;
          status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
          return true;
        }
        failed = done < 0 && errno != EINTR;
        return failed;
      },
      timeout, std::chrono::milliseconds(10));
  if (!ended || failed) return false;
  status = status_;
  return true;
}

bool LanProcess::running() {
  int status = 0;
  return !waitForExit(std::chrono::milliseconds(0), status);
}

void LanProcess::sendSignal(int signal) {
  if (!reaped_) ::kill(pid_, signal);
}

std::string LanProcess::standardOutput() const { return readFile(stdoutPath_); }
std::string LanProcess::standardError() const { return readFile(stderrPath_); }

namespace {

// A program started in a PC, as a place's program.
class PcProgram final : public quorix::testing::PlacedProgram {
 public:
  explicit PcProgram(std::unique_ptr<LanProcess> process) : process_(std::move(process)) {}
  bool running() override { return process_->running(); }
  std::string standardOutput() const override { return process_->standardOutput(); }
  void end(std::chrono::milliseconds limit) override {
    process_->sendSignal(SIGTERM);
    int status = 0;
    (void)process_->waitForExit(limit, status);
    process_.reset();  // killed when it still runs
  }

 private:
  std::unique_ptr<LanProcess> process_;
};

// A PC of the LAN as a place.
class PcPlace final : public quorix::testing::ProgramPlace {
 public:
  PcPlace(SimulatedLan& lan, std::string name) : lan_(lan), name_(std::move(name)) {}
  const std::string& name() const override { return name_; }
  std::unique_ptr<quorix::testing::PlacedProgram> start(const std::vector<std::string>& argv,
                                                        const std::vector<std::string>& environment,
                                                        const std::string& folder) const override {
    std::unique_ptr<LanProcess> process = lan_.start(name_, argv, environment, folder);
    if (!process) return nullptr;
    return std::make_unique<PcProgram>(std::move(process));
  }
  void runThere(const std::function<void()>& fn) const override { lan_.runIn(name_, fn); }

 private:
  SimulatedLan& lan_;
  std::string name_;
};

}  // namespace

std::string SimulatedLan::unavailableReason() {
  if (::geteuid() != 0) return "the simulated LAN needs root";
  std::string output;
  if (runCommand({"ip", "netns", "list"}, &output) != 0) return "`ip netns` is not available: " + output;
  return {};
}

std::unique_ptr<SimulatedLan> SimulatedLan::create(const std::vector<std::string>& pcNames, std::string& why) {
  why = unavailableReason();
  if (!why.empty()) return nullptr;
  removeStaleNamespaces();
  std::unique_ptr<SimulatedLan> lan(new SimulatedLan());
  if (!lan->build(pcNames, why)) return nullptr;  // the destructor removed what was built
  return lan;
}

bool SimulatedLan::build(const std::vector<std::string>& pcNames, std::string& why) {
  if (pcNames.empty() || pcNames.size() > 200) {
    why = "a LAN needs 1 to 200 PCs";
    return false;
  }
  prefix_ = std::string(kNamePrefix) + std::to_string(::getpid()) + "-" + std::to_string(gLanCounter++) + "-";
  auto folder = std::make_unique<quorix::testing::TempFolder>("qxlan");
  if (folder->path().empty()) {
    why = "cannot make a temporary folder for the LAN";
    return false;
  }
  workFolder_ = std::move(folder);

  bridgeNetns_ = prefix_ + "br";
  if (!ip({"netns", "add", bridgeNetns_}, why)) return false;
  createdNetns_.push_back(bridgeNetns_);
  if (!ip({"-n", bridgeNetns_, "link", "add", "br0", "type", "bridge"}, why) ||
      !ip({"-n", bridgeNetns_, "link", "set", "br0", "up"}, why)) {
    return false;
  }
  std::string hosts = "127.0.0.1\tlocalhost\n";
  for (std::size_t i = 0; i < pcNames.size(); ++i) {
    LanPc pc;
    pc.name = pcNames[i];
    pc.netns = prefix_ + std::to_string(i);
    pc.address = kFirstAddress + static_cast<std::uint32_t>(i);
    pc.dotted = platform::formatDotted(pc.address);
    hosts += pc.dotted + "\t" + pc.name + "\n";
    pcs_.push_back(pc);
    places_.push_back(std::make_unique<PcPlace>(*this, pc.name));
  }
  for (std::size_t i = 0; i < pcs_.size(); ++i) {
    const LanPc& pc = pcs_[i];
    const std::string port = "p" + std::to_string(i);
    if (!ip({"netns", "add", pc.netns}, why)) return false;
    createdNetns_.push_back(pc.netns);
    if (!ip({"-n", bridgeNetns_, "link", "add", port, "type", "veth", "peer", "name", "eth0", "netns", pc.netns}, why) ||
        !ip({"-n", bridgeNetns_, "link", "set", port, "master", "br0", "up"}, why) ||
        !ip({"-n", pc.netns, "link", "set", "lo", "up"}, why) ||
        !ip({"-n", pc.netns, "addr", "add", pc.dotted + "/24", "broadcast", "+", "dev", "eth0"}, why) ||
        !ip({"-n", pc.netns, "link", "set", "eth0", "up"}, why) ||
        !ip({"-n", pc.netns, "route", "add", "default", "dev", "eth0"}, why)) {
      return false;
    }
    std::error_code error;
    const std::string etc = "/etc/netns/" + pc.netns;
    std::filesystem::create_directories(etc, error);
    std::ofstream(etc + "/hosts") << hosts;
    // Names outside the LAN are not looked up anywhere: a name server on the
    // PC's own loopback, where none listens, fails at once.
    std::ofstream(etc + "/resolv.conf") << "nameserver 127.0.0.1\noptions timeout:1 attempts:1\n";
    if (error) {
      why = "cannot write " + etc + "/hosts: " + error.message();
      return false;
    }
  }
  return true;
}

SimulatedLan::~SimulatedLan() { tearDown(); }

void SimulatedLan::tearDown() {
  for (auto it = createdNetns_.rbegin(); it != createdNetns_.rend(); ++it) removeNetns(*it);
  createdNetns_.clear();
  workFolder_.reset();  // removed with everything in it
}

const quorix::testing::ProgramPlace& SimulatedLan::place(std::string_view name) const {
  for (std::size_t i = 0; i < pcs_.size(); ++i) {
    if (pcs_[i].name == name) return *places_[i];
  }
  throw std::out_of_range("no PC named " + std::string(name) + " in this LAN");
}

const LanPc& SimulatedLan::pc(std::string_view name) const {
  for (const LanPc& pc : pcs_) {
    if (pc.name == name) return pc;
  }
  throw std::out_of_range("no PC named " + std::string(name) + " in this LAN");
}

std::unique_ptr<LanProcess> SimulatedLan::start(std::string_view pcName, const std::vector<std::string>& argvIn,
                                                const std::vector<std::string>& environment,
                                                const std::string& folder) {
  const LanPc& host = pc(pcName);
  std::vector<std::string> argv = {"ip", "netns", "exec", host.netns, "unshare", "--uts", "sh", "-c",
                                   "hostname \"$0\" && exec \"$@\"", host.name};
  argv.insert(argv.end(), argvIn.begin(), argvIn.end());
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  env.insert(env.end(), environment.begin(), environment.end());
  std::vector<char*> args = cStrings(argv);
  std::vector<char*> envp = cStrings(env);

  static std::atomic<int> serial{0};
  const std::string base = platform::joinPath(workFolder_->path(), host.name + "-" + std::to_string(serial++));
  const std::string outPath = base + ".out";
  const std::string errPath = base + ".err";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  pid_t pid = 0;
  const int rc = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return nullptr;
  // Returns once the program is inside the PC's namespace, so that a
  // tear-down right after the start finds it there and ends it.
  quorix::testing::eventually([&] { return joinedOrGone(pid, host.netns); }, std::chrono::seconds(5),
                              std::chrono::milliseconds(1));
  return std::make_unique<LanProcess>(pid, outPath, errPath);
}

bool SimulatedLan::enterNetworkNamespace(const std::string& netns) {
  const int fd = ::open(("/run/netns/" + netns).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool entered = ::setns(fd, CLONE_NEWNET) == 0;
  ::close(fd);
  return entered;
}

bool SimulatedLan::addHostNames(std::string_view pcName, const std::vector<HostName>& names,
                                std::string& why) const {
  const std::string hosts = "/etc/netns/" + pc(pcName).netns + "/hosts";
  // Appended in place: the file the PC's programs see is this very one.
  std::ofstream out(hosts, std::ios::app);
  for (const HostName& each : names) out << platform::formatDotted(each.address) << "\t" << each.name << "\n";
  out.flush();
  if (out) return true;
  why = "cannot write " + hosts;
  return false;
}

void SimulatedLan::removeStaleNamespaces() {
  DIR* folder = ::opendir("/run/netns");
  if (!folder) return;
  std::vector<std::string> stale;
  while (dirent* entry = ::readdir(folder)) {
    const std::string name = entry->d_name;
    if (name.rfind(kNamePrefix, 0) != 0) continue;
    const long pid = std::strtol(name.c_str() + std::strlen(kNamePrefix), nullptr, 10);
    if (pid <= 0 || (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)) stale.push_back(name);
  }
  ::closedir(folder);
  for (const std::string& name : stale) removeNetns(name);
}

}  // namespace quorix::lan
