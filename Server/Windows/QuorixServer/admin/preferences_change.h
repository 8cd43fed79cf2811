// The preferences the tray's "Preferences..." dialog and the control tool
// change: time synchronisation and the largest log size.
#pragma once

#include <string>
#include <string_view>


namespace quorix::server {

struct ServerContext;

// What the dialog shows: ticked when TimeSyncOption is 1; the log size as
// an unsigned number.
struct PreferencesValues {
  bool timeSync = true;
  std::string maxLogText;
};

PreferencesValues currentPreferences(ServerContext& context);

enum class PreferencesResult {
  Saved,           // both values in force and in the preferences file
  FileNotWritten,  // both values in force; the file could not be written (its box was shown), the old one stays
  SizeRefused,     // the log size is no number of 0 to 2147: it stays as it was
};

// The dialog's OK. Ticked: TimeSyncOption 1 and the time broadcast at once
// (even when it was on before); else 0. The switch is in force from here,
// whatever follows. Then the log size: a number of 0 to 2147 becomes
// MaxLogMB and both values are written to the preferences file; anything
// else is logged ("Error in reading values from control") and refused.
// FileNotWritten sets *writeFailure (when given) to the errno that says why.
PreferencesResult ApplyPreferences(ServerContext& context, bool timeSync, std::string_view maxLogText,
                                   int* writeFailure = nullptr);

}  // namespace quorix::server
