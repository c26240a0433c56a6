#pragma once
// Calls from a worker thread carried to the thread that owns a window, as
// window messages: the worker never touches a window itself.
//
//   kMsgThreadCall     sent (SendMessageW): lParam points to a ThreadCall
//                      on the worker's stack; the window's thread runs it
//                      and the worker waits until it has.
//   kMsgProgressPosition posted (PostMessageW), no parameters: the newest
//                      progress position is waiting in the port.

#include <windows.h>

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

namespace px::win32 {

inline constexpr UINT kMsgThreadCall = WM_APP + 1;
inline constexpr UINT kMsgProgressPosition = WM_APP + 2;

class ThreadCall {
 public:
  // Runs the call; an exception is kept for the calling thread, since none
  // may leave a window procedure.
  void Run() noexcept {
    try {
      Invoke();
    } catch (...) {
      failure_ = std::current_exception();
    }
    ran_ = true;
  }
  bool Ran() const { return ran_; }
  void RethrowFailure() const {
    if (failure_) std::rethrow_exception(failure_);
  }

 protected:
  ~ThreadCall() = default;
  virtual void Invoke() = 0;

 private:
  std::exception_ptr failure_;
  bool ran_ = false;
};

// The window procedure's part: true when the message was a thread call.
inline bool HandleThreadCall(UINT message, LPARAM lParam) {
  if (message != kMsgThreadCall) return false;
  reinterpret_cast<ThreadCall*>(lParam)->Run();
  return true;
}

inline bool OnWindowThread(HWND window) { return GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId(); }

// Runs `call` on the thread of `window` and returns its result. Called on
// that thread already, it runs at once: a message to itself would wait for
// itself. When the window is gone the call cannot run, and a default result
// comes back.
template <typename Call>
auto CallOnWindowThread(HWND window, Call&& call) {
  using Result = std::invoke_result_t<Call&>;
  if (OnWindowThread(window)) return call();
  if constexpr (std::is_void_v<Result>) {
    struct Carried final : ThreadCall {
      explicit Carried(Call& c) : call(c) {}
      void Invoke() override { call(); }
      Call& call;
    } carried(call);
    SendMessageW(window, kMsgThreadCall, 0, reinterpret_cast<LPARAM>(static_cast<ThreadCall*>(&carried)));
    carried.RethrowFailure();
  } else {
    struct Carried final : ThreadCall {
      explicit Carried(Call& c) : call(c) {}
      void Invoke() override { result.emplace(call()); }
      Call& call;
      std::optional<Result> result;
    } carried(call);
    SendMessageW(window, kMsgThreadCall, 0, reinterpret_cast<LPARAM>(static_cast<ThreadCall*>(&carried)));
    carried.RethrowFailure();
    if (!carried.result) return Result{};
    return std::move(*carried.result);
  }
}

}  // namespace px::win32
