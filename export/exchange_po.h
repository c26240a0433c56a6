#pragma once
// PO (gettext) files of function 51 and 52: one entry a unit, its number as
// msgctxt, ENG as msgid, CHI as msgstr, Remark00 as "#." lines. Strings are
// written as msgcat writes them without wrapping (a string broken after
// each "\n" when one comes before its end), with the escapes \\ \" \n \t;
// carriage return and the other control bytes as control pictures, since
// gettext warns about "\r" in a message. The reader takes every form that
// gettext's own reader takes: wrapped strings, every escape, CR LF lines.

#include <chrono>
#include <string>
#include <string_view>

#include "export/exchange_text.h"

namespace px {

// The header entry, naming the dictionary and the time of writing.
std::string PoHeader(std::string_view dictName, std::chrono::system_clock::time_point now);
// One unit, after a blank line; the texts are UTF-8.
void AppendPoUnit(std::string& out, std::string_view id, std::string_view source, std::string_view target,
                  std::string_view note);

// Reads the file a unit at a time; the header entry is passed over. kBad
// sets *why (with the line).
ExchangeRead ReadPo(const std::string& path, ExchangeSink& sink, std::string* why);

}  // namespace px
