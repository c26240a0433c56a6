#pragma once
// File headers carry the UTC clock advanced by eight hours.

#include <chrono>
#include <string>

namespace px {

struct StampTime {
  int year, month, day, hour, minute, second;
};

StampTime BeijingTime(std::chrono::system_clock::time_point utc);

inline constexpr const char* kFileVersion = "Ver.0.19";

}  // namespace px
