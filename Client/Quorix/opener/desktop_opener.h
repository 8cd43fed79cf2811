// Opening addresses with the desktop's own programs: the user's mail
// program for a mail address, the web browser for a web address, and the
// links of a note. Every address goes to the desktop's opener (xdg-open) as
// one argument of its own, never through a shell, and only when the user
// asked for it (a click). A link opens only with one of the schemes below
// (or as a network path): a note may come from anyone, and the desktop's
// opener hands other schemes to whatever program claims them (a remote
// shell, a game, a share's launcher).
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

// The schemes a link opens with, in the order they are tried: the web,
// file, mail, news and terminal schemes, and "mailto:" without slashes.
inline constexpr const char* kOpenableSchemes[] = {
    "http://",   "file://",     "mailto://", "ftp://",  "https://", "gopher://",
    "nntp://",   "prospero://", "telnet://", "news://", "wais://",  "mailto:"};

// A link's text as it is opened: unchanged when it begins (ignoring case
// and surrounding blanks) with a scheme of any kind ("https://", "ssh://",
// "mailto:", "news:", "steam:" ...; but "localhost:8080" and
// "www.example.org:80/a" are a host and its port) or with two backslashes,
// or when it is at most one character long; a bare mail address gets
// "mailto:" in front; any other address (a host, "www.example.org",
// "localhost:8080") gets "http://".
std::string linkWithScheme(const std::string& text);
// Whether an address as linkWithScheme makes it may be opened: it begins
// (ignoring case and surrounding blanks) with one of kOpenableSchemes and
// has more after it, or it is a network path (two backslashes and a name).
bool isOpenableLink(const std::string& address);
// Opens a note's link (linkWithScheme): a mail address in the mail program
// (OpenInMailClient), any other openable one as OpenInWebBrowser does. A
// link that may not be opened stays as it is: nothing is started. Returns
// whether the link went to the opener.
bool OpenLink(const std::string& text);

}  // namespace quorix::client
