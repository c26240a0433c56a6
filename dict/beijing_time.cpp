/*
 * Converts a UTC time point to calendar fields eight hours ahead, whatever the host's time zone.
 */
#include "dict/beijing_time.h"

#include <ctime>

#include "os/system.h"

namespace px {

StampTime BeijingTime(std::chrono::system_clock::time_point utc) {
  // Shifting before the split carries the date: 20:00 on 31 December becomes 04:00 on 1 January.
  std::time_t t = std::chrono::system_clock::to_time_t(utc + std::chrono::hours(8));
  std::tm tm = os::UtcCalendar(t);
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

}  // namespace px
