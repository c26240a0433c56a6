#pragma once
// Texts cross between the core (UTF-8 bytes, CR LF line breaks) and the
// Win32 controls (UTF-16) here.

#include <string>
#include <string_view>

namespace px::win32 {

std::wstring Wide(std::string_view utf8);
std::string Utf8(std::wstring_view wide);

// A core text as an edit control shows it: every line break CR LF, since a
// multi-line edit breaks lines at CR LF alone.
std::wstring ToEditText(std::string_view utf8);

}  // namespace px::win32
