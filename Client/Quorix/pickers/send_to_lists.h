// The recipient lists of the send-to dialog: what the user typed into To
// and Cc becomes lists of lower-case PC names, each followed by ";", in the
// order first typed, without duplicates, and without Cc names that are To
// names. The active-PC picker's lines come from the server's list.
#pragma once

#include <string>
#include <vector>

namespace quorix::client {

struct SendToLists {
  std::string message;  // "" when the lists are taken; else the box to show
  std::string to;
  std::string cc;
  std::string third;    // always empty
};

// The final lists for OK; message "Please specify a PC name." when To holds
// no name.
SendToLists prepareSendToLists(const std::string& typedTo, const std::string& typedCc);

// The picker's lines of a "name;name;" list: one per piece before a ";",
// its first letter upper-cased; a piece after the last ";" is not shown.
std::vector<std::string> activePcLines(std::string list);
// The ticked lines as a list ("a;b;").
std::string pickedList(const std::vector<std::string>& ticked);

}  // namespace quorix::client
