#pragma once
// Function 44's work spread over the cores: its entries are checked, and
// its report's rows composed, a batch at a time in parts side by side, and
// the parts then taken in order on the calling thread. The bench's row
// "function 44 on one core / as is" shows what it saves.

#include <algorithm>
#include <cstdint>
#include <system_error>
#include <thread>
#include <vector>

namespace px {

// The parts a batch of `count` pieces is worth, at most `cores`: fewer than
// kGamePerPart pieces are not worth a thread.
inline constexpr uint32_t kGamePerPart = 2048;
inline unsigned GameCores() { return std::min(16u, std::max(1u, std::thread::hardware_concurrency())); }
inline unsigned GamePartsFor(uint32_t count, unsigned cores) {
  return static_cast<unsigned>(std::clamp<uint32_t>(count / kGamePerPart, 1, cores));
}

// fn(part, begin, end) over `parts` ranges of [begin, end), on as many
// threads; fewer when the system has no more to give. `fn` must not call
// the port.
template <typename Fn>
void InGameParts(uint32_t begin, uint32_t end, unsigned parts, const Fn& fn) {
  auto bound = [&](unsigned part) { return static_cast<uint32_t>(begin + uint64_t{end - begin} * part / parts); };
  std::vector<std::thread> helpers;
  unsigned started = 1;
  for (; started < parts; ++started) {
    try {
      helpers.emplace_back([&, started] { fn(started, bound(started), bound(started + 1)); });
    } catch (const std::system_error&) {
      break;
    }
  }
  fn(0, bound(0), bound(1));
  for (unsigned part = started; part < parts; ++part) fn(part, bound(part), bound(part + 1));
  for (std::thread& helper : helpers) helper.join();
}

}  // namespace px
