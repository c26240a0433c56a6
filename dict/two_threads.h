#pragma once
// Runs two pieces of work side by side: `first` on a new thread, `second`
// on this one. Without a thread to be had, both run here, one after the
// other.

#include <cstdint>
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

// Read-only work over many entries: work(begin, end) on the upper half on a
// helper thread and on the lower half here. Both are done when it returns.
// `work` must not call the port.
template <typename Work>
void InTwoHalves(uint32_t count, const Work& work) {
  const uint32_t middle = count / 2;
  OnTwoThreads([&] { work(middle, count); }, [&] { work(0, middle); });
}

}  // namespace px
