/*
 * Turns UTF-8 filter patterns and a default extension into the strings a Qt file dialog expects.
 */
#include "app/file_filter.h"

namespace px::ui {

QString ToQtNameFilter(const FileFilter& filter) {
  QString patterns = QString::fromUtf8(filter.patterns.data(), static_cast<qsizetype>(filter.patterns.size()));
  patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
  const QString label = QString::fromUtf8(filter.label.data(), static_cast<qsizetype>(filter.label.size()));
  return QStringLiteral("%1 (%2)").arg(label, patterns.simplified());
}

QString ToDefaultSuffix(std::string_view defaultExtension) {
  QString suffix = QString::fromUtf8(defaultExtension.data(), static_cast<qsizetype>(defaultExtension.size()));
  // The star must go before the dot: "*.txt" becomes ".txt", then "txt", while "*.*" shrinks to
  // "*" and fails the wildcard test below.
  if (suffix.startsWith(QLatin1Char('*'))) suffix.remove(0, 1);
  if (suffix.startsWith(QLatin1Char('.'))) suffix.remove(0, 1);
  if (suffix.contains(QLatin1Char('*')) || suffix.contains(QLatin1Char('?'))) return {};
  return suffix;
}

}  // namespace px::ui
