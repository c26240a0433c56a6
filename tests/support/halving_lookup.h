#pragma once
// The lookup by halving over ENG that the store once offered, kept as the
// model of the answers that function 04 gives on a dictionary 02 in
// strictly ascending order: the key trimmed of half-width spaces, and the
// one entry that holds it.

#include <cstdint>
#include <string_view>

#include "dict/string_dict.h"

namespace px::test {

inline const StringDictRes* FindResByENG(const PXCStringDict& dict, const char* text) {
  if (text == nullptr || dict.Count() == 0) return nullptr;
  std::string_view key(text);
  while (!key.empty() && key.back() == ' ') key.remove_suffix(1);
  while (!key.empty() && key.front() == ' ') key.remove_prefix(1);
  // Unsigned bounds, as the store kept them: they decide which of equal
  // texts is met first.
  const uint32_t count = dict.Count();
  uint32_t low = 0;
  uint32_t high = count - 1;
  while (low <= high) {
    const uint32_t middle = static_cast<uint32_t>((static_cast<uint64_t>(low) + high) / 2);
    if (middle >= count || high == UINT32_MAX) break;
    const int order = key.compare(std::string_view(dict[middle].eng, dict[middle].engLength));
    if (order == 0) return &dict[middle];
    if (order < 0) {
      if (middle == 0) break;
      high = middle - 1;
    } else {
      low = middle + 1;
    }
  }
  return nullptr;
}

}  // namespace px::test
