#pragma once
// Function 50: dictionary 01 as a dat dictionary, a binary file of one
// fixed-size record per entry (offsets and lengths of its three texts)
// followed by the texts themselves, byte for byte.

#include <cstdint>

namespace px {

struct FunctionJob;

// The layout, all numbers unsigned 32-bit little-endian: format number,
// entry count, one record per entry, then the text area, where every text
// is followed by kDatTextGap zero bytes.
inline constexpr uint32_t kDatFormat = 1;
inline constexpr uint32_t kDatHeaderBytes = 8;
inline constexpr uint32_t kDatRecordBytes = 24;
inline constexpr uint32_t kDatTextGap = 16;

// One record: offsets from the start of the text area, and byte lengths.
struct DatDictRecord {
  uint32_t engOffset;
  uint32_t chiOffset;
  uint32_t remark00Offset;
  uint32_t engLength;
  uint32_t chiLength;
  uint32_t remark00Length;
};

extern const FunctionJob kDatExport;

}  // namespace px
