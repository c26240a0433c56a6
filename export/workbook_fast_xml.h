#pragma once
// A faster reader of XML Spreadsheet 2003 for the common case: the rows of
// each sheet's table are cut out of the text in pieces of a few megabytes and
// parsed by pugixml on two other threads, while expat reads what is left (the
// workbook, its styles, each sheet's start and end) with a marker in place
// of each piece, which proves that the piece stands between the rows of a
// table. The parsing threads read each piece's rows from its nodes; they go
// to the sink through the reader of expat's events, which numbers them.
//
// It gives the rows that the expat reader gives, or falls back: whatever it
// cannot prove to be read alike (a document type declaration, an encoding
// other than UTF-8, comments, CDATA or processing instructions among the
// rows, an entity pugixml would leave as written, a character XML forbids,
// invalid UTF-8, a duplicate attribute, any error) is left to expat.

#include <cstddef>
#include <cstdint>

#include "export/workbook_reader.h"

namespace px {

enum class FastXmlRead { kDone, kStoppedBySink, kFallBack };

struct FastXmlSizes {
  size_t piece = 2u << 20;     // rows parsed as one document
  size_t buffer = 8u << 20;    // read from the file at a time
  size_t limit = 256u << 20;   // the most text one piece may need
};

// Reads the open file fd from its start. After kFallBack the sink has seen
// rows that the expat reader must give again (WorkbookRowSink::Restart).
FastXmlRead ReadXml2003Fast(int fd, WorkbookRowSink& sink, const FastXmlSizes& sizes = {});

}  // namespace px
