/*
 * Converts UTF-8 to and from QString; CR LF is replaced before lone CR, or one break would become
 * two.
 */
#include "app/ui_text.h"

namespace px::ui {

QString ToDisplayText(std::string_view utf8) {
  QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return text;
}

std::string ToUtf8(const QString& text) { return text.toUtf8().toStdString(); }

}  // namespace px::ui
