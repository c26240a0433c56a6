#pragma once
// What the XLIFF and TMX files share: texts written as XML character data
// that every parser gives back exactly, and the reading of a file through
// the streaming XML reader.

#include <string>
#include <string_view>

#include "export/exchange_text.h"
#include "workbook/xml_stream.h"

namespace px {

// `&`, `<`, `>` (and in an attribute `"`) as entities; carriage return as
// "&#13;", which a parser keeps where it would turn a written CR into a line
// feed; the other control bytes that XML 1.0 cannot hold as control
// pictures. Tabs and line feeds stay as they are: the units are marked
// xml:space="preserve" (XLIFF) or their segments hold them as text (TMX).
void AppendXmlText(std::string& out, std::string_view text, bool attribute = false);

// Parses the file with handler; kBad sets *why.
ExchangeRead ReadXmlFile(const std::string& path, XmlHandler& handler, std::string* why);

// The element names that a unit's texts may hold from other tools and that
// carry text of their own (XLIFF's <g> and <mrk>, TMX's <hi>); other inline
// elements hold a tool's codes, which a dictionary text has no place for.
bool IsTextInline(std::string_view localName);

}  // namespace px
