// A fatal end tells why while the server starts, through the boxes that wait
// for their answer, and ends with the failing call's error number; once the
// start-up has ended it ends at once, as it always did.
#include "Server/Windows/QuorixServer/core/fatal_exit.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>

#include "Server/Windows/QuorixServer/testing/server_test_support.h"

namespace quorix::server {
namespace {

// Boxes that tell on the standard error stream that they were answered.
class AnsweredOnStandardError final : public platform::MessageBoxPresenter {
 public:
  platform::MessageBoxAnswer show(std::string_view text, std::string_view caption,
                                  const platform::MessageBoxStyle& style) override {
    std::fprintf(stderr, "answered box %.*s [%.*s] icon %d\n", static_cast<int>(caption.size()), caption.data(),
                 static_cast<int>(text.size()), text.data(), static_cast<int>(style.icon));
    return platform::MessageBoxAnswer::Ok;
  }
};

struct FatalEndCase {
  const char* name;
  bool startUpEnded;
  bool answeredBoxes;    // the context has boxes that wait for the answer
  const char* expected;  // what the standard error stream shows; empty: no box
};

class FatalEnds : public ::testing::TestWithParam<FatalEndCase> {};

TEST_P(FatalEnds, TellWhyOnlyDuringTheStartUp) {
  ServerTestFolder folder;
  ServerContext& context = folder.context();
  const FatalEndCase& c = GetParam();
  AnsweredOnStandardError answered;
  if (c.answeredBoxes) context.answeredBoxes = &answered;
  if (c.startUpEnded) context.state.markStartUpEnded();
  const auto fail = [&] {
    ReportFailure(context, "MyMkdir", "Unable to create directory", "/srv/quorixdb", kSeverityFatalSetup, EROFS);
  };
  if (std::string(c.expected).empty()) {
    EXPECT_EXIT(fail(), ::testing::ExitedWithCode(EROFS), ::testing::Not(::testing::HasSubstr("Unable")));
  } else {
    EXPECT_EXIT(fail(), ::testing::ExitedWithCode(EROFS), ::testing::HasSubstr(c.expected));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FatalEnds,
    ::testing::Values(
        FatalEndCase{"StartingWithADesktop", false, true,
                     "answered box QuorixServer [Unable to create directory /srv/quorixdb (Read-only file system)] "
                     "icon 1"},
        FatalEndCase{"StartingHeadless", false, false,
                     "QuorixServer: Unable to create directory /srv/quorixdb (Read-only file system)"},
        FatalEndCase{"Running", true, true, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FatalReasonText, NamesWhatFailedWhereAndWhy) {
  EXPECT_EQ(fatalReasonText("Configfile not set", "", 0), "Configfile not set");
  EXPECT_EQ(fatalReasonText("Can't bind local address", "", EADDRINUSE),
            "Can't bind local address (Address already in use)");
  EXPECT_EQ(fatalReasonText("Unable to create directory", "/srv/quorixdb", EACCES),
            "Unable to create directory /srv/quorixdb (Permission denied)");
}

}  // namespace
}  // namespace quorix::server
