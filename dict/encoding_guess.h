#pragma once
// Whether a dictionary read as GBK is in fact UTF-8: GBK's texts almost
// never form whole UTF-8 characters, so a run on one would turn its Chinese
// into mojibake without a word.

#include <cstdint>
#include <span>
#include <string_view>

#include "dict/string_dict.h"

namespace px {

// The multi-byte characters that make texts UTF-8 rather than GBK.
inline constexpr uint32_t kUtf8Evidence = 8;

// The multi-byte UTF-8 characters of `text`, or -1 when a byte from 0x80 on
// is not part of a well-formed one (overlong forms, surrogates and values
// past U+10FFFF are not).
int64_t Utf8Characters(std::string_view text);

// Every byte from 0x80 on in the entries' texts forms well-formed UTF-8,
// and there are at least kUtf8Evidence multi-byte characters. Texts of
// plain ASCII are neither.
bool LooksUtf8(std::span<const StringDictRes> entries);

}  // namespace px
