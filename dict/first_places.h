#pragma once
// The first few places of one kind of finding, and how many there were in
// all: a message names the first ones and counts the rest.

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace px {

// Place has a uint32_t `entry`.
template <typename Place, size_t kShown>
struct FirstPlaces {
  static constexpr size_t kLimit = kShown;
  void Note(Place place) {
    if (count++ < kShown) first.push_back(std::move(place));
  }
  // Takes over the places found in a later part, whose entries follow this
  // part's `offset` entries (0 when they are numbered alike).
  void Append(FirstPlaces&& later, uint32_t offset = 0) {
    for (Place& place : later.first) {
      if (first.size() >= kShown) break;
      place.entry += offset;
      first.push_back(std::move(place));
    }
    count += later.count;
  }
  std::vector<Place> first;
  uint32_t count = 0;
};

}  // namespace px
