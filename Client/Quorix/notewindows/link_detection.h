// Web and mail addresses typed in a note's text, found the way the body
// shows them as links: an address with a scheme ("https://...", "mailto:..."),
// one that begins with "www.", or a bare mail address ("ann@example.org").
// Punctuation that ends a sentence after an address is not part of it.
#pragma once

#include <QString>
#include <vector>

namespace quorix::client::notewindows {

struct TextLink {
  int start = 0;   // first character of the address in the text
  int length = 0;  // its characters
};

// Every address in one paragraph's text, in order; none overlap.
std::vector<TextLink> findTextLinks(const QString& text);

// The address that holds the character at `offset`, empty when none does.
QString textLinkAt(const QString& text, int offset);

}  // namespace quorix::client::notewindows
