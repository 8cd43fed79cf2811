// Opening addresses with the desktop's own programs: the user's mail
// program for a mail address, the web browser for a web address, and the
// links of a note. Every address goes to the desktop's opener (xdg-open) as
// one argument of its own, never through a shell, and only when the user
// asked for it (a click).
//
// Failures are shown in the client's message boxes with the error number.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace quorix::client {

// How the opener is started; tests put a recorder in its place. Returns the
// error number of a failed start or a failing opener, 0 on success, and
// ENOENT when no opener is installed.
using OpenerRunner = std::function<int(const std::vector<std::string>& argv)>;
void setOpenerRunnerForTesting(OpenerRunner runner);

// "Could not find default mail client path!" when there is no opener,
// "Failed to load your default mail client!" when it fails.
void OpenInMailClient(const std::string& address);
// The same with "Could not find default Internet Browser path!" and
// "Failed to load your default web-browser!".
void OpenInWebBrowser(const std::string& address);

// A link's text as it is opened: unchanged when it begins (ignoring case
// and surrounding blanks) with a scheme ("https://", "ftp://", "mailto:",
// "news:" ...) or with two backslashes, or when it is at most one character
// long; a bare mail address gets "mailto:" in front; any other address
// (a host, "www.example.org", "localhost:8080") gets "http://".
std::string linkWithScheme(const std::string& text);
// Opens a note's link (linkWithScheme): a mail address in the mail program
// (OpenInMailClient), anything else as OpenInWebBrowser does.
void OpenLink(const std::string& text);

}  // namespace quorix::client
