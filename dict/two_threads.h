#pragma once
// Runs two pieces of work side by side: `first` on a new thread, `second`
// on this one. Without a thread to be had, both run here, one after the
// other.

#include <system_error>
#include <thread>

namespace px {

template <typename First, typename Second>
void OnTwoThreads(First&& first, Second&& second) {
  std::thread helper;
  try {
    helper = std::thread(first);
  } catch (const std::system_error&) {
    first();
  }
  second();
  if (helper.joinable()) helper.join();
}

}  // namespace px
