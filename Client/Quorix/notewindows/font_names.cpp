#include "Client/Quorix/notewindows/font_names.h"

#include <QFontDatabase>

namespace quorix::client::notewindows {

QString familyWithoutFoundry(const QString& family) {
  const QString name = family.trimmed();
  if (!name.endsWith(']')) return name;
  const qsizetype open = name.lastIndexOf(QStringLiteral(" ["));
  return open > 0 ? name.left(open).trimmed() : name;
}

QStringList toolbarFontNames(const QStringList& families, const std::function<bool(const QString&)>& scalable,
                             const QString& always) {
  QStringList names;
  for (const QString& family : families) {
    if (!scalable(family)) continue;
    const QString name = familyWithoutFoundry(family);
    if (!name.isEmpty() && !names.contains(name, Qt::CaseInsensitive)) names << name;
  }
  if (!always.isEmpty() && !names.contains(always, Qt::CaseInsensitive)) names << always;
  names.sort(Qt::CaseInsensitive);
  return names;
}

QStringList installedToolbarFontNames(const QString& always) {
  return toolbarFontNames(
      QFontDatabase::families(),
      [](const QString& family) {
        // Fonts only the toolkit itself uses are no choice for a note.
        return !QFontDatabase::isPrivateFamily(family) && QFontDatabase::isSmoothlyScalable(family);
      },
      always);
}

}  // namespace quorix::client::notewindows
