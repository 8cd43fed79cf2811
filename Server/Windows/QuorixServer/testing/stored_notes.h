// The undelivered-note store's notes as the relay's tests read them: through
// the fixture's reader, with a failure of the test when the store cannot be
// read whole.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "Server/Windows/QuorixServer/testing/relay_fixture.h"

namespace quorix::server::testing {

inline std::vector<MessageRecord> storedNotes(const RelayEnvironment& env) {
  bool ok = false;
  std::vector<MessageRecord> notes = readStoredNotes(env.unsentFolderPath(), ok);
  EXPECT_TRUE(ok) << "the store of undelivered notes cannot be read whole";
  return notes;
}

}  // namespace quorix::server::testing
