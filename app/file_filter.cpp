#include "app/file_filter.h"

#include <QStringList>

namespace px::ui {

QString ToQtNameFilter(std::string_view barFilter) {
  const QStringList parts =
      QString::fromUtf8(barFilter.data(), static_cast<qsizetype>(barFilter.size())).split(QLatin1Char('|'));
  QStringList filters;
  // The list ends at the first empty label, which the trailing "||" supplies.
  for (qsizetype i = 0; i + 1 < parts.size() && !parts[i].isEmpty(); i += 2) {
    QString patterns = parts[i + 1];
    patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
    filters << QStringLiteral("%1 (%2)").arg(parts[i], patterns.simplified());
  }
  return filters.join(QStringLiteral(";;"));
}

QString ToDefaultSuffix(std::string_view defaultExtension) {
  QString suffix = QString::fromUtf8(defaultExtension.data(), static_cast<qsizetype>(defaultExtension.size()));
  if (suffix.startsWith(QLatin1Char('*'))) suffix.remove(0, 1);
  if (suffix.startsWith(QLatin1Char('.'))) suffix.remove(0, 1);
  if (suffix.contains(QLatin1Char('*')) || suffix.contains(QLatin1Char('?'))) return {};
  return suffix;
}

}  // namespace px::ui
