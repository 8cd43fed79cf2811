// The names the font list of a note's toolbar offers: family names as a
// note's rich text stores them, each once, without the foundry that the
// font system adds in brackets when two foundries make a family of the
// same name ("C059 [UKWN]" is C059).
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace quorix::client::notewindows {

// "C059 [UKWN]" -> "C059"; a name without a bracketed foundry unchanged.
QString familyWithoutFoundry(const QString& family);

// The families that `scalable` accepts (asked with the name as the font
// system gives it), without foundries, each once, sorted without regard to
// case; `always` is added when it is missing.
QStringList toolbarFontNames(const QStringList& families, const std::function<bool(const QString&)>& scalable,
                             const QString& always);

// The font system's own families, as toolbarFontNames lists them.
QStringList installedToolbarFontNames(const QString& always);

}  // namespace quorix::client::notewindows
