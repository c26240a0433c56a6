/*
 * Stands in for the front end: each call is written to a public field that the test reads
 * afterwards, and questions are answered from fields set beforehand. No call blocks or shows
 * anything.
 */
#include "tests/support/scripted_port.h"

namespace px::test {

void ScriptedPort::LogReplace(std::string_view text) {
  // The text box holds only the new text, while logCalls keeps the earlier ones too.
  log.assign(text);
  logCalls.emplace_back(text);
}

void ScriptedPort::LogAppend(std::string_view text) {
  log.append(text);
  logCalls.emplace_back(text);
}

void ScriptedPort::LogSummary(std::string_view text) { summaries.emplace_back(text); }

void ScriptedPort::ProgressShow(bool visible) {
  progressVisible = visible;
  progressEvents.emplace_back(visible ? "show" : "hide", 0);
}

void ScriptedPort::ProgressRange(uint32_t maximum) {
  ranges.push_back(maximum);
  progressEvents.emplace_back("range", maximum);
}

void ScriptedPort::ProgressPosition(uint32_t position) {
  // Off by default, so progressEvents then holds only show, hide and range events.
  if (recordPositions) progressEvents.emplace_back("pos", position);
}

void ScriptedPort::ShowMessage(std::string_view caption, MessageIcon icon, std::string_view text) {
  messages.push_back({std::string(caption), icon, std::string(text)});
}

bool ScriptedPort::AskYesNo(std::string_view caption, std::string_view text) {
  messages.push_back({std::string(caption), MessageIcon::Question, std::string(text)});
  // The hook runs before answerYes is read, so it can still change the answer.
  if (onAsk) onAsk();
  return answerYes;
}

std::optional<std::string> ScriptedPort::ChooseSavePath(const SaveDialogSpec& spec) {
  saveDialogs.push_back(spec);
  // Without a value here the worker gets an empty optional instead of a path.
  return savePath;
}

void ScriptedPort::SetInputsEnabled(InputSet inputs, bool enabled) {
  if (enabled) {
    // Enabling clears bits in disabled only; everDisabled keeps them, so a test can tell that an
    // input was locked even after its release.
    disabled &= ~inputs;
  } else {
    disabled |= inputs;
    everDisabled |= inputs;
  }
}

std::vector<Message> ScriptedPort::MessagesWithCaption(const std::string& caption) const {
  std::vector<Message> out;
  for (const Message& m : messages)
    if (m.caption == caption) out.push_back(m);
  return out;
}

}  // namespace px::test
