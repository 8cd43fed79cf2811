// Helpers shared by the compound-file tests: byte patterns, whole-stream
// reads and writes, a snapshot of a whole file's contents for before/after
// comparisons, and running the independent readers installed from Debian.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Common/byte_codec.h"
#include "Platform/compound/compound.h"

namespace quorix::compound::testing {

inline std::u16string wide(std::string_view text) { return std::u16string(text.begin(), text.end()); }
inline std::string narrow(std::u16string_view text) {
  std::string out;
  for (const char16_t unit : text) out.push_back(static_cast<char>(unit));
  return out;
}

// Bytes that differ with position and seed, so misplaced sectors show.
inline std::vector<std::uint8_t> pattern(std::size_t size, std::uint32_t seed) {
  std::vector<std::uint8_t> out(size);
  std::uint32_t state = seed * 2654435761u + 1;
  for (auto& byte : out) {
    state = state * 1103515245u + 12345u;
    byte = static_cast<std::uint8_t>(state >> 16);
  }
  return out;
}

inline Result writeWholeStream(Storage& storage, std::string_view name,
                               const std::vector<std::uint8_t>& bytes) {
  Stream stream;
  if (Result r = storage.createStream(wide(name), CreateMode::replace, stream); r != Result::ok) return r;
  std::size_t done = 0;
  if (Result r = stream.write(bytes.data(), bytes.size(), done); r != Result::ok) return r;
  return stream.release();
}

inline Result readWholeStream(Storage& storage, std::string_view name, std::vector<std::uint8_t>& out) {
  Stream stream;
  if (Result r = storage.openStream(wide(name), Access::read, stream); r != Result::ok) return r;
  ElementInfo info;
  if (Result r = stream.stat(info); r != Result::ok) return r;
  out.assign(static_cast<std::size_t>(info.size), 0);
  std::size_t done = 0;
  if (Result r = stream.read(out.data(), out.size(), done); r != Result::ok) return r;
  return done == out.size() ? Result::ok : Result::ioError;
}

// Every element under `storage`, path -> contents ("<storage>" for storages).
using Snapshot = std::map<std::string, std::string>;

inline Result takeSnapshot(Storage& storage, Snapshot& out, const std::string& prefix = "") {
  std::vector<ElementInfo> children;
  if (Result r = storage.enumerate(children); r != Result::ok) return r;
  for (const ElementInfo& child : children) {
    const std::string path = prefix + narrow(child.name);
    if (child.type == ElementType::stream) {
      std::vector<std::uint8_t> bytes;
      if (Result r = readWholeStream(storage, narrow(child.name), bytes); r != Result::ok) return r;
      out[path] = std::string(bytes.begin(), bytes.end());
    } else {
      out[path] = "<storage>";
      Storage sub;
      if (Result r = storage.openStorage(child.name, Access::read, sub); r != Result::ok) return r;
      if (Result r = takeSnapshot(sub, out, path + "/"); r != Result::ok) return r;
    }
  }
  return Result::ok;
}

inline Result snapshotImage(const std::vector<std::uint8_t>& image, Snapshot& out) {
  Storage root;
  if (Result r = openInMemory(image, Access::read, root); r != Result::ok) return r;
  out.clear();
  return takeSnapshot(root, out);
}

// Runs `body` in a child process and returns its exit code (the result
// kind of the call it made), or -1 when the child did not end normally.
inline int inChild(const std::function<Result()>& body) {
  const pid_t child = fork();
  if (child == 0) _exit(static_cast<int>(body()));
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// Runs a shell command; its standard output goes to `output`. The exit status.
inline int runCommand(const std::string& command, std::string& output) {
  output.clear();
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return -1;
  char buffer[4096];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, got);
  return pclose(pipe);
}

// The system's Python when it can import `module` (python3-olefile,
// gir1.2-gsf-1); empty otherwise.
inline std::string pythonWith(const std::string& module) {
  std::string ignored;
  const std::string python = "/usr/bin/python3";
  if (access(python.c_str(), X_OK) != 0) return {};
  const std::string probe = python + " -c 'import " + module + "' 2>/dev/null";
  return runCommand(probe, ignored) == 0 ? python : std::string();
}

}  // namespace quorix::compound::testing
