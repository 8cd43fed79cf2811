// qxserverctl run by a test as a program, against the server whose folder
// holds its system directory (sys), data root (data) and run-time folder
// (run), as the tests lay them out: the tool finds the control socket in
// run, whatever network namespace the server itself runs in.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "Platform/files/file_io.h"
#include "Platform/processes/process.h"
#include "Server/Windows/QuorixServer/testing/server_test_support.h"

namespace quorix::server::testing {

struct ToolRun {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs the tool with the arguments, the input as its standard input; its
// input and output pass through files in scratch.
inline ToolRun runControlTool(const std::string& tool, const std::vector<std::string>& arguments,
                              const std::string& input, const std::string& serverFolder,
                              const std::string& scratch) {
  using namespace std::chrono_literals;
  std::vector<std::string> argv = {tool};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  writeText(scratch + "/in", input);
  platform::File in;
  EXPECT_TRUE(platform::openFile(scratch + "/in", platform::OpenMode::Read, in).ok());
  platform::StartOptions options;
  options.standardInput = in.descriptor();
  options.outputFile = scratch + "/out";
  options.errorFile = scratch + "/err";
  options.replaceEnvironment = true;
  options.environment = {"QUORIX_RUNTIME_DIR=" + serverFolder + "/run", "QUORIX_SYSTEM_DIR=" + serverFolder + "/sys",
                         "QUORIX_DATA_ROOT=" + serverFolder + "/data"};
  platform::ChildProcess child;
  ToolRun result;
  EXPECT_TRUE(child.start(argv, options).ok());
  EXPECT_TRUE(child.wait(60s, &result.status).ok());
  result.out = readText(scratch + "/out");
  result.err = readText(scratch + "/err");
  return result;
}

}  // namespace quorix::server::testing
