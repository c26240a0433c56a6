#include "app/dialog_port.h"

#include <QMetaObject>
#include <QThread>
#include <optional>
#include <type_traits>
#include <utility>

#include "app/dialog_services.h"
#include "app/file_filter.h"
#include "app/main_dialog.h"
#include "app/ui_text.h"

namespace px::ui {
namespace {

QMessageBox::Icon ToQtIcon(px::MessageIcon icon) {
  switch (icon) {
    case px::MessageIcon::Stop:
      return QMessageBox::Critical;
    case px::MessageIcon::Question:
      return QMessageBox::Question;
    case px::MessageIcon::Warning:
      return QMessageBox::Warning;
    case px::MessageIcon::Information:
      return QMessageBox::Information;
  }
  return QMessageBox::NoIcon;
}

}  // namespace

DialogPort::DialogPort(CPX_StringDict_ToolsDlg& dialog) : dialog_(dialog) {}

bool DialogPort::OnDialogThread() const { return QThread::currentThread() == dialog_.thread(); }

template <typename Call>
auto DialogPort::OnDialog(Call&& call) {
  using Result = std::invoke_result_t<Call&>;
  // A call from the dialog's own thread would wait for itself.
  if (OnDialogThread()) return call();
  if constexpr (std::is_void_v<Result>) {
    QMetaObject::invokeMethod(&dialog_, std::forward<Call>(call), Qt::BlockingQueuedConnection);
  } else {
    std::optional<Result> result;
    QMetaObject::invokeMethod(
        &dialog_, [&result, &call] { result.emplace(call()); }, Qt::BlockingQueuedConnection);
    return std::move(*result);
  }
}

std::string DialogPort::Dict01Text() {
  return OnDialog([this] { return ToUtf8(dialog_.Dict01Text()); });
}

std::string DialogPort::Dict02Text() {
  return OnDialog([this] { return ToUtf8(dialog_.Dict02Text()); });
}

void DialogPort::LogReplace(std::string_view text) {
  OnDialog([this, shown = ToDisplayText(text)] { dialog_.LogReplace(shown); });
}

void DialogPort::LogAppend(std::string_view text) {
  OnDialog([this, shown = ToDisplayText(text)] { dialog_.LogAppend(shown); });
}

void DialogPort::ProgressShow(bool visible) {
  OnDialog([this, visible] { dialog_.ShowProgress(visible); });
}

void DialogPort::ProgressRange(uint32_t maximum) {
  OnDialog([this, maximum] { dialog_.SetProgressRange(maximum); });
}

void DialogPort::ProgressPosition(uint32_t position) {
  if (OnDialogThread()) {
    dialog_.SetProgressPosition(position);
    return;
  }
  // Posting, let alone waiting, once per entry would make the dialog's
  // thread the bottleneck of a large run. The newest value is stored and at
  // most one update is on its way; it reads whatever is newest when it
  // arrives. Calls that wait are queued behind it, so the bar never shows
  // an older position after a later range or visibility change.
  latestPosition_.store(position);
  if (positionPending_.exchange(true)) return;
  QMetaObject::invokeMethod(
      &dialog_,
      [this] {
        positionPending_.store(false);
        dialog_.SetProgressPosition(latestPosition_.load());
      },
      Qt::QueuedConnection);
}

void DialogPort::ShowMessage(std::string_view caption, px::MessageIcon icon, std::string_view text) {
  OnDialog([this, title = ToDisplayText(caption), qtIcon = ToQtIcon(icon), shown = ToDisplayText(text)] {
    dialog_.Services().ShowMessageBox(&dialog_, title, qtIcon, shown, MessageButtons::Ok);
  });
}

bool DialogPort::AskYesNo(std::string_view caption, std::string_view text) {
  return OnDialog([this, title = ToDisplayText(caption), shown = ToDisplayText(text)] {
    return dialog_.Services().ShowMessageBox(&dialog_, title, QMessageBox::Question, shown, MessageButtons::YesNo) ==
           MessageAnswer::Yes;
  });
}

std::optional<std::string> DialogPort::ChooseSavePath(const px::SaveDialogSpec& spec) {
  FileDialogSpec dialogSpec{ToQtNameFilter(spec.filter), ToDefaultSuffix(spec.defaultExtension), {}, {}};
  return OnDialog([this, &dialogSpec]() -> std::optional<std::string> {
    std::optional<QString> path = dialog_.ChooseSaveFile(dialogSpec);
    if (!path) return std::nullopt;
    return ToUtf8(*path);
  });
}

void DialogPort::SetInputsEnabled(px::InputSet inputs, bool enabled) {
  OnDialog([this, inputs, enabled] { dialog_.SetInputsEnabled(inputs, enabled); });
}

std::chrono::system_clock::time_point DialogPort::Now() { return std::chrono::system_clock::now(); }

}  // namespace px::ui
