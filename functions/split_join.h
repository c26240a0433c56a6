#pragma once
// Functions 47 and 48: a dictionary cut into parts of a given number of
// entries, each a whole dictionary that loads on its own, and two
// dictionaries joined into one.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace px {

struct FunctionJob;

// Edit 1003 of function 47: decimal digits alone, above 0 (a number past
// UINT32_MAX is kept as UINT32_MAX: more than any dictionary's entries).
std::optional<uint32_t> ParsePartSize(std::string_view text);

// False when the chosen path names no file whose name the parts could
// take: it ends in a separator, or its name is dots alone.
bool HasPartName(std::string_view path);

// The path of part `k` (from 1) of `parts`: `path` with ".01", ".02" ...
// before its extension ("game.txt" gives "game.01.txt"), as many digits as
// the number of parts needs, at least two. Dots that end the name are
// dropped first ("game." gives "game.01").
std::string PartPath(std::string_view path, uint32_t k, uint32_t parts);

// The most parts that function 47 writes: every part is open until all are
// complete.
inline constexpr uint32_t kMostParts = 999;

extern const FunctionJob kSplitDict;
extern const FunctionJob kJoinDicts;

}  // namespace px
