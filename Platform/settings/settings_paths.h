// Where the settings files live. The per-user file stands for the user's
// registry branch of the program, the machine file for the machine-wide one.
#pragma once

#include <string>

namespace quorix::settings {

// $XDG_CONFIG_HOME/quorix/<program>.settings, with $HOME/.config when
// XDG_CONFIG_HOME is unset or empty; "" when neither variable is set.
std::string userSettingsPath(const std::string& program);

// <systemDirectory>/machine.settings: the values an administrator sets for
// every user of the machine (the system directory comes from the platform
// layer, or from a test).
std::string machineSettingsPath(const std::string& systemDirectory);

}  // namespace quorix::settings
