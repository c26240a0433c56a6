#include "win32/dialog_port.h"

#include <utility>

#include "win32/main_dialog.h"
#include "win32/thread_call.h"
#include "win32/wide_text.h"

namespace px::win32 {

// Must stay ahead of its callers: the auto return type is deduced from this body.
template <typename Call>
auto DialogPort::OnDialog(Call&& call) {
  return CallOnWindowThread(dialog_.Window(), std::forward<Call>(call));
}

std::string DialogPort::Dict01Text() {
  return OnDialog([this] { return dialog_.Dict01Text(); });
}

std::string DialogPort::Dict02Text() {
  return OnDialog([this] { return dialog_.Dict02Text(); });
}

void DialogPort::LogReplace(std::string_view text) {
  OnDialog([this, shown = ToEditText(text)] { dialog_.LogReplace(shown); });
}

void DialogPort::LogAppend(std::string_view text) {
  OnDialog([this, shown = ToEditText(text)] { dialog_.LogAppend(shown); });
}

void DialogPort::ProgressShow(bool visible) {
  OnDialog([this, visible] { dialog_.ShowProgress(visible); });
}

void DialogPort::ProgressRange(uint32_t maximum) {
  OnDialog([this, maximum] { dialog_.SetProgressRange(maximum); });
}

void DialogPort::ProgressPosition(uint32_t position) {
  if (OnWindowThread(dialog_.Window())) {
    dialog_.SetProgressPosition(position);
    return;
  }
  // Waiting for the dialog once per entry would make its thread the pace of
  // a large run: the newest value is stored, and at most one message is on
  // its way to fetch whatever is newest when it arrives.
  latestPosition_.store(position);
  // The value is stored before the flag is raised, so whoever clears the flag loads it or a newer
  // one. With 5 pending, 6 and 7 post nothing and the queued message shows 7.
  if (positionPending_.exchange(true)) return;
  PostMessageW(dialog_.Window(), kMsgProgressPosition, 0, 0);
}

void DialogPort::DeliverPosition() {
  // Clearing before loading lets a position stored after the load post again.
  if (positionPending_.exchange(false)) dialog_.SetProgressPosition(latestPosition_.load());
}

void DialogPort::ShowMessage(std::string_view caption, px::MessageIcon icon, std::string_view text) {
  OnDialog([this, title = Wide(caption), icon, shown = Wide(text)] { dialog_.ShowMessage(title, icon, shown); });
}

bool DialogPort::AskYesNo(std::string_view caption, std::string_view text) {
  return OnDialog([this, title = Wide(caption), shown = Wide(text)] { return dialog_.AskYesNo(title, shown); });
}

std::optional<std::string> DialogPort::ChooseSavePath(const px::SaveDialogSpec& spec) {
  // Capturing spec by reference relies on the caller waiting until the dialog has answered.
  return OnDialog([this, &spec] { return dialog_.ChooseSavePath(spec); });
}

void DialogPort::SetInputsEnabled(px::InputSet inputs, bool enabled) {
  OnDialog([this, inputs, enabled] { dialog_.SetInputsEnabled(inputs, enabled); });
}

std::chrono::system_clock::time_point DialogPort::Now() { return std::chrono::system_clock::now(); }

}  // namespace px::win32
