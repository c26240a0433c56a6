#pragma once
// Small dictionary files, written out byte by byte so a test shows them.

#include <string>
#include <vector>

namespace px::test {

struct Entry {
  std::string eng;
  std::string chi;
  std::string remark00;
};

// One entry in the written form, starting with its CR LF.
std::string EntryBytes(unsigned number, const Entry& entry);
// A header area, the entries numbered from 0, and the tail.
std::string DictBytes(const std::vector<Entry>& entries, const std::string& header = "test header\r\n");
// Entries "eng0000" .. with CHI "chi..." and empty remarks.
std::vector<Entry> NumberedEntries(unsigned count);

// The header lines carry the time of writing; this masks every
// "YYYY-MM-DD hh:mm:ss" so whole files can be compared.
std::string MaskTimes(std::string bytes);

}  // namespace px::test
