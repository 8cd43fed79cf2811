// Remote install: a user's copy-and-execute request to the server, and the
// running of an order that reaches this PC's message socket.
//
//   SendRequest   the request, sent to the server (COPY_EXECUTE_APP) on a
//                 connection of its own; no reply is read. A window sends
//                 it on a worker (remote_execute_flow.h), and may withdraw
//                 it while it waits for the connection
//   OnRequest     an order: every file to copy is copied from its share into
//                 the temporary folder, then every file to execute is copied
//                 and started; the outcome goes to the server
//                 (COPY_EXECUTE_APP_ACK): EXEC_PASSED when every file was
//                 copied and started, COPY_FAILED at the first copy or start
//                 that failed (no later file is copied or started)
//
// An order comes from the network, so its file names are checked before
// any is used: the target name (the text after the last "\") must be one
// safe path element (no "/", not "." or "..", no NUL), and the source must
// be a share path that stays under the shares root. Anything else fails the
// order like a failed copy.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "Common/remote_install.h"
#include "Platform/processes/program_start.h"
#include "Platform/network/socket_address.h"

namespace quorix::platform {
class WakeSignal;
}

namespace quorix::client {

// True when the file at path is a program the system runs itself: an ELF
// executable or a script that names its interpreter ("#!").
bool IsProgramFile(const std::string& path);

// Where the installer reaches the server and finds files and programs.
struct RemoteInstallEnvironment {
  std::function<platform::Ipv4Endpoint()> server;  // the server's request port
  std::string temporaryFolder;                     // copies land here
  std::string sharesRoot;                          // where share paths are read
  std::function<platform::StartStatus(const std::string& program)> start;
};

// The real environment: the link's server address on port serverPort, the
// temporary folder, the shares root, programs started on their own.
RemoteInstallEnvironment realRemoteInstallEnvironment(std::uint16_t serverPort);

class CRemoteInstaller {
 public:
  explicit CRemoteInstaller(RemoteInstallEnvironment environment) : env_(std::move(environment)) {}
  virtual ~CRemoteInstaller() = default;

  // 1 when the request went out whole, else 0 (a request over 65,535 bytes
  // is refused before anything is sent). Once withdrawn (when given) is
  // raised, a wait for the connection ends and nothing is sent; a send
  // already under way goes on.
  int SendRequest(const std::vector<std::string>& filesToCopy, const std::vector<std::string>& filesToExecute,
                  const std::string& name, const std::string& pcNames,
                  const platform::WakeSignal* withdrawn = nullptr);
  // 1 when the order ran and its acknowledgement went out; 0 otherwise (an
  // empty, oversized or malformed order sends no acknowledgement).
  int OnRequest(std::span<const std::uint8_t> order);
  int CopyAndRun(const std::vector<std::string>& filesToCopy, const std::vector<std::string>& filesToExecute);
  // Copies the share file at source (a share path) to target; 1/0.
  int CopyFile(const std::string& source, const std::string& target, bool executable);
  int SendAck(std::uint32_t sequenceId, const std::string& name, std::uint16_t status, const std::string& message);
  // 1 when the code, the length and the buffer went out whole; 0 after the
  // failure was logged, or without a log when withdrawn was raised before
  // anything was sent.
  int SendToServer(std::uint16_t code, const std::vector<std::uint8_t>& buffer,
                   const platform::WakeSignal* withdrawn = nullptr);

  const RemoteInstallEnvironment& environment() const { return env_; }

  // The name a share path's file gets in the temporary folder: the text
  // after its last "\" (the whole path without one); empty when that is not
  // a safe single path element.
  static std::string TargetName(const std::string& path);

 private:
  // The target path in the temporary folder, or empty when refused.
  std::string targetOf(const std::string& path) const;

  RemoteInstallEnvironment env_;
};

}  // namespace quorix::client
