#pragma once
// TMX 1.4b memories of function 51 and 52: one <tu> an entry that has a
// CHI (a memory holds translations), its number as tuid, Remark00 as
// <note>, ENG and CHI as the <seg> of <tuv xml:lang="en"> and
// <tuv xml:lang="zh-CN">. Written as a stream, read with expat.

#include <string>
#include <string_view>

#include "export/exchange_text.h"

namespace px {

std::string TmxBegin();
void AppendTmxUnit(std::string& out, std::string_view id, std::string_view source, std::string_view target,
                   std::string_view note);
inline constexpr std::string_view kTmxEnd = "</body>\n</tmx>\n";

// Every <tu>: the source is the <tuv> in the header's srclang (any case;
// the first <tuv> when the header names none or "*all*"), the target the
// first other one.
ExchangeRead ReadTmx(const std::string& path, ExchangeSink& sink, std::string* why);

}  // namespace px
