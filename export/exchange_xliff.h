#pragma once
// XLIFF 1.2 files of function 51 and 52: one trans-unit an entry, its number
// as id, ENG as <source>, CHI as <target> (state "translated", or
// "needs-translation" and no text when CHI is empty), Remark00 as <note>;
// languages en and zh-CN. Written as a stream, read with expat.

#include <string>
#include <string_view>

#include "export/exchange_text.h"

namespace px {

std::string XliffBegin(std::string_view dictName);
void AppendXliffUnit(std::string& out, std::string_view id, std::string_view source, std::string_view target,
                     std::string_view note);
inline constexpr std::string_view kXliffEnd = "</body>\n</file>\n</xliff>\n";

// Every <trans-unit>, with its <source>, <target> and <note> (several notes
// joined by line feeds); alternatives and contexts are passed over.
ExchangeRead ReadXliff(const std::string& path, ExchangeSink& sink, std::string* why);

}  // namespace px
