#pragma once
// Read-only work over many entries, split between the worker thread and one
// helper thread: the machines this runs on have two cores or more.

#include <cstdint>
#include <system_error>
#include <thread>

namespace px {

// Runs work(begin, end) on [0, count / 2) here and on [count / 2, count) on
// a helper thread, or here too when no thread can be had. Both halves are
// done when it returns. `work` must not call the port.
template <typename Work>
void InTwoHalves(uint32_t count, const Work& work) {
  const uint32_t middle = count / 2;
  std::thread helper;
  try {
    helper = std::thread([&] { work(middle, count); });
  } catch (const std::system_error&) {
    work(middle, count);
  }
  work(0, middle);
  if (helper.joinable()) helper.join();
}

}  // namespace px
