/*
 * Builds dictionary files in memory for tests. DictBytes joins what EntryBytes lays out for each
 * entry between a header and the closing marker, and NumberedEntries supplies bulk input for it.
 * MaskTimes works on finished bytes, before a comparison.
 */
#include "tests/support/dict_fixture.h"

#include <cstdio>
#include <regex>

namespace px::test {

std::string EntryBytes(unsigned number, const Entry& entry) {
  char head[40];
  // Eight digits with leading zeros, so entry 12 reads 00000012. That makes 25 characters, and
  // even a ten-digit number fits the buffer with its final zero.
  std::snprintf(head, sizeof head, "\r\nkqmrt_res_No.%08u\r\n", number);
  return std::string(head) + "kqmrt_res_ENG_Start\r\n" + entry.eng + "\r\nkqmrt_res_ENG_End\r\n" +
         "kqmrt_res_CHI_Start\r\n" + entry.chi + "\r\nkqmrt_res_CHI_End\r\n" + "kqmrt_res_Remark00_Start\r\n" +
         entry.remark00 + "\r\nkqmrt_res_Remark00_End\r\n";
}

std::string DictBytes(const std::vector<Entry>& entries, const std::string& header) {
  std::string out = header;
  unsigned number = 0;
  for (const Entry& entry : entries) out += EntryBytes(number++, entry);
  return out + "\r\n\r\n\r\nkqmrt_res_All_End\r\n";
}

std::vector<Entry> NumberedEntries(unsigned count) {
  std::vector<Entry> entries;
  entries.reserve(count);
  char eng[32], chi[32];
  for (unsigned i = 0; i < count; ++i) {
    std::snprintf(eng, sizeof eng, "eng%06u", i);
    std::snprintf(chi, sizeof chi, "chi%06u", i);
    entries.push_back({eng, chi, ""});
  }
  return entries;
}

std::string MaskTimes(std::string bytes) {
  static const std::regex stamp("[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}");
  return std::regex_replace(bytes, stamp, "YYYY-MM-DD hh:mm:ss");
}

}  // namespace px::test
