/*
 * Answers dialogs from a queue that a test fills beforehand. Each box or file dialog call first
 * stores its arguments in calls_, then takes the front answer through Next and returns the half it
 * needs, message or path.
 */
#include "tests/gui/scripted_services.h"

#include <utility>

namespace px::ui::test {

void ScriptedServices::AnswerMessage(MessageAnswer answer, std::function<void()> whileShown) {
  script_.push_back({answer, std::nullopt, std::move(whileShown)});
}

// Stored with Ok, as message answers are stored without a path: a message box that meets a path
// answer gets Ok, and a file dialog that meets a message answer gets nullopt.
void ScriptedServices::AnswerPath(std::optional<QString> path, std::function<void()> whileShown) {
  script_.push_back({MessageAnswer::Ok, std::move(path), std::move(whileShown)});
}

ScriptedServices::Answer ScriptedServices::Next(Answer fallback) {
  if (script_.empty()) {
    ++unanswered_;
    return fallback;
  }
  Answer answer = std::move(script_.front());
  script_.pop_front();
  // Popped first: a step that causes another box takes the answer after it.
  if (answer.whileShown) answer.whileShown();
  return answer;
}

MessageAnswer ScriptedServices::ShowMessageBox(QWidget* owner, const QString& caption, QMessageBox::Icon icon,
                                               const QString& text, MessageButtons buttons) {
  // Recorded before Next, so a whileShown step already finds this call in Calls().
  calls_.push_back({RecordedCall::Kind::Message, owner, caption, icon, text, buttons, {}});
  // With no script left, a Yes/No question is declined.
  const MessageAnswer fallback = buttons == MessageButtons::YesNo ? MessageAnswer::No : MessageAnswer::Ok;
  return Next({fallback, std::nullopt, {}}).message;
}

std::optional<QString> ScriptedServices::ChooseFile(RecordedCall::Kind kind, QWidget* owner,
                                                    const FileDialogSpec& spec) {
  calls_.push_back({kind, owner, {}, QMessageBox::NoIcon, {}, MessageButtons::Ok, spec});
  return Next({MessageAnswer::Ok, std::nullopt, {}}).path;
}

std::optional<QString> ScriptedServices::ChooseOpenFile(QWidget* owner, const FileDialogSpec& spec) {
  return ChooseFile(RecordedCall::Kind::OpenFile, owner, spec);
}

std::optional<QString> ScriptedServices::ChooseSaveFile(QWidget* owner, const FileDialogSpec& spec) {
  return ChooseFile(RecordedCall::Kind::SaveFile, owner, spec);
}

}  // namespace px::ui::test
