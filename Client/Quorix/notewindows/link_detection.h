// Web and mail addresses typed in a note's text, found the way the body
// shows them as links: an address with a scheme that a link opens with
// ("https://...", "mailto:...": the opener's kOpenableSchemes), one that
// begins with "www.", or a bare mail address ("ann@example.org"). An
// address with any other scheme ("ssh://...", "steam://...") stays text,
// and so does a mail address inside it. Punctuation that ends a sentence
// after an address is not part of it, and a scheme or "www." with nothing
// after it but such punctuation is no address.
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
