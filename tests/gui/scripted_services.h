#pragma once
// Message boxes and file dialogs answered from a script: every call is
// recorded, and each takes the next answer in the queue at once. An answer
// may carry a step to run while its box "is shown", that is while a worker
// that asked is still waiting for it.

#include <deque>
#include <functional>
#include <vector>

#include "app/dialog_services.h"

namespace px::ui::test {

struct RecordedCall {
  enum class Kind { Message, OpenFile, SaveFile };
  Kind kind = Kind::Message;
  QWidget* owner = nullptr;
  QString caption;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QString text;
  MessageButtons buttons = MessageButtons::Ok;
  FileDialogSpec spec;
};

class ScriptedServices final : public DialogServices {
 public:
  void AnswerMessage(MessageAnswer answer, std::function<void()> whileShown = {});
  void AnswerPath(std::optional<QString> path, std::function<void()> whileShown = {});

  const std::vector<RecordedCall>& Calls() const { return calls_; }
  // Calls that found the script empty (they got OK, No or Cancel).
  int Unanswered() const { return unanswered_; }
  bool ScriptDone() const { return script_.empty(); }

  MessageAnswer ShowMessageBox(QWidget* owner, const QString& caption, QMessageBox::Icon icon, const QString& text,
                               MessageButtons buttons) override;
  std::optional<QString> ChooseOpenFile(QWidget* owner, const FileDialogSpec& spec) override;
  std::optional<QString> ChooseSaveFile(QWidget* owner, const FileDialogSpec& spec) override;

 private:
  struct Answer {
    MessageAnswer message = MessageAnswer::Ok;
    std::optional<QString> path;
    std::function<void()> whileShown;
  };
  // Takes the next answer and runs its step; an empty script answers with
  // `fallback`.
  Answer Next(Answer fallback);
  std::optional<QString> ChooseFile(RecordedCall::Kind kind, QWidget* owner, const FileDialogSpec& spec);

  std::deque<Answer> script_;
  std::vector<RecordedCall> calls_;
  int unanswered_ = 0;
};

}  // namespace px::ui::test
