#pragma once
// Texts cross between the core (UTF-8 bytes, CR LF line breaks) and Qt here.

#include <QString>
#include <string>
#include <string_view>

namespace px::ui {

// A core text as the widgets show it: CR LF and lone CR become one line break.
QString ToDisplayText(std::string_view utf8);

std::string ToUtf8(const QString& text);

}  // namespace px::ui
