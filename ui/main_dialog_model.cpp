#include "ui/main_dialog_model.h"

#include <algorithm>
#include <optional>
#include <type_traits>
#include <utility>

#include "catalogue/catalogue.h"
#include "catalogue/execute.h"
#include "dict/format.h"
#include "os/file.h"
#include "ui/cues.h"
#include "ui/dialog_texts.h"
#include "ui/suggested_name.h"

namespace px::ui {
namespace {

unsigned CountLines(std::string_view lines) {
  const auto breaks = static_cast<unsigned>(std::count(lines.begin(), lines.end(), '\n'));
  return breaks + (!lines.empty() && lines.back() != '\n' ? 1u : 0u);
}

}  // namespace

MainDialogModel::MainDialogModel(MainDialogView& view) : view_(view), windowThread_(std::this_thread::get_id()) {
  context_.port = this;
}

MainDialogModel::~MainDialogModel() { WaitForWorker(context_); }

template <typename Call>
auto MainDialogModel::OnWindow(Call&& call) {
  using Result = std::invoke_result_t<Call&>;
  // A call from the window's own thread would wait for itself.
  if (std::this_thread::get_id() == windowThread_) {
    DeliverProgress();
    return call();
  }
  if constexpr (std::is_void_v<Result>) {
    view_.RunOnWindowThread([&] {
      DeliverProgress();
      call();
    });
  } else {
    std::optional<Result> result;
    view_.RunOnWindowThread([&] {
      DeliverProgress();
      result.emplace(call());
    });
    return result ? std::move(*result) : Result{};
  }
}

const DictFunction* MainDialogModel::SelectedRow() const {
  const auto catalogue = FunctionCatalogue();
  if (selected_ < 0 || selected_ >= static_cast<int>(catalogue.size())) return nullptr;
  return &catalogue[static_cast<size_t>(selected_)];
}

void MainDialogModel::Start(const Remembered& remembered) {
  const int index = RememberedIndex(remembered);
  view_.ShowFunction(index);
  SelectFunction(index);
  view_.SetEditText(kDict01Edit, remembered.dict01);
  view_.SetEditText(kDict02Edit, remembered.dict02);
  openFolder_ = remembered.openFolder;
  saveFolder_ = remembered.saveFolder;
  saveFolderDict01_ = remembered.saveFolderDict01;
  if (remembered.width <= 0 || remembered.height <= 0) return;
  // A size remembered on a larger screen, or written by hand, must not make
  // a window that the screen cannot show (nor the memory to draw it).
  const WindowSize screen = view_.ScreenSize();
  WindowSize size{remembered.width, remembered.height};
  if (screen.width > 0) size.width = std::min(size.width, screen.width);
  if (screen.height > 0) size.height = std::min(size.height, screen.height);
  view_.Resize(size);
}

void MainDialogModel::SelectFunction(int index) {
  const auto catalogue = FunctionCatalogue();
  selected_ = index >= 0 && index < static_cast<int>(catalogue.size()) ? index : -1;
  view_.ShowProgress(false);
  const DictFunction* row = SelectedRow();
  if (row == nullptr) {
    // The log keeps the last help text.
    view_.ShowInputs(0);
    return;
  }
  view_.ShowInputs(row->inputsShown);
  view_.SetCues(Dict01Cue(*row), Dict02Cue(*row));
  view_.ReplaceLog(row->help);
}

void MainDialogModel::FunctionListClosed() { view_.ShowFunction(selected_); }

void MainDialogModel::Browse(Input edit) {
  FileRequest request{kTxtSaveDialog.filter, kTxtSaveDialog.defaultExtension, openFolder_, {}};
  // A function that reads something other than a dictionary names its own
  // filter for button 1001; there is then no single extension to add.
  const DictFunction* row = SelectedRow();
  if (edit == kDict01Edit && row != nullptr && !row->dict01Filter.label.empty()) {
    request.filter = row->dict01Filter;
    request.defaultExtension = {};
  }
  const std::optional<std::string> path = view_.ChooseOpenFile(request);
  if (!path) return;
  openFolder_ = FolderOf(*path);
  view_.SetEditText(edit, *path);
}

void MainDialogModel::Execute() {
  // A second click queued before the run's lock arrived must not start
  // another run: Execute would join a worker that waits on this thread.
  if (runActive_) return;
  loadWarnings_ = 0;
  if (!px::Execute(context_, selected_)) {
    view_.ShowMessage(kExecuteFailedCaption, MessageIcon::Stop, kExecuteFailedText);
    return;
  }
  runActive_ = true;
}

bool MainDialogModel::MayClose() {
  if (!runActive_) return true;
  view_.ShowMessage(kRunningOnCloseCaption, MessageIcon::Warning, kRunningOnCloseText);
  return false;
}

Remembered MainDialogModel::ToRemember() {
  Remembered remembered;
  if (const DictFunction* row = SelectedRow()) remembered.function = row->number;
  remembered.dict01 = view_.EditText(kDict01Edit);
  remembered.dict02 = view_.EditText(kDict02Edit);
  remembered.openFolder = openFolder_;
  remembered.saveFolder = saveFolder_;
  remembered.saveFolderDict01 = saveFolderDict01_;
  const WindowSize size = view_.NormalSize();
  remembered.width = size.width;
  remembered.height = size.height;
  return remembered;
}

void MainDialogModel::DeliverProgress() {
  if (positionPending_.exchange(false)) view_.SetProgressPosition(latestPosition_.load());
}

std::string MainDialogModel::SaveFolderFor(const std::string& dict01) const {
  // The output goes beside its source, unless the user has saved this
  // dictionary's outputs elsewhere.
  if (!saveFolder_.empty() && os::SamePathText(saveFolderDict01_, dict01)) return saveFolder_;
  std::string folder = FolderOf(dict01);
  return folder.empty() ? saveFolder_ : folder;
}

std::string MainDialogModel::Dict01Text() {
  return OnWindow([this] { return view_.EditText(kDict01Edit); });
}

std::string MainDialogModel::Dict02Text() {
  return OnWindow([this] { return view_.EditText(kDict02Edit); });
}

void MainDialogModel::LogReplace(std::string_view text) {
  OnWindow([this, text] { view_.ReplaceLog(text); });
}

void MainDialogModel::LogAppend(std::string_view text) {
  OnWindow([this, text] { view_.AppendLog(text); });
}

void MainDialogModel::LogWarnings(std::string_view lines) {
  OnWindow([this, lines] {
    loadWarnings_ += CountLines(lines);
    view_.AppendLog(lines);
  });
}

void MainDialogModel::ProgressShow(bool visible) {
  OnWindow([this, visible] { view_.ShowProgress(visible); });
}

void MainDialogModel::ProgressRange(uint32_t maximum) {
  OnWindow([this, maximum] { view_.SetProgressRange(maximum); });
}

void MainDialogModel::ProgressPosition(uint32_t position) {
  if (std::this_thread::get_id() == windowThread_) {
    view_.SetProgressPosition(position);
    return;
  }
  // Waiting for the window once per entry would make its thread the pace
  // of a large run: the newest value is stored, and at most one wake-up is
  // on its way to fetch whatever is newest when it arrives.
  latestPosition_.store(position);
  if (positionPending_.exchange(true)) return;
  view_.WakeForProgress();
}

void MainDialogModel::ShowMessage(std::string_view caption, MessageIcon icon, std::string_view text) {
  OnWindow([this, caption, icon, text] {
    // The completion box is what the user reads; the warnings themselves
    // are in the log.
    if (icon == MessageIcon::Information && loadWarnings_ > 0)
      view_.ShowMessage(caption, icon, std::string(text) + Format(kLoadWarningsNote, loadWarnings_));
    else
      view_.ShowMessage(caption, icon, text);
  });
}

bool MainDialogModel::AskYesNo(std::string_view caption, std::string_view text) {
  return OnWindow([this, caption, text] { return view_.AskYesNo(caption, text); });
}

std::optional<std::string> MainDialogModel::ChooseSavePath(const SaveDialogSpec& spec) {
  return OnWindow([this, &spec]() -> std::optional<std::string> {
    const std::string dict01 = view_.EditText(kDict01Edit);
    FileRequest request{spec.filter, spec.defaultExtension, SaveFolderFor(dict01), {}};
    if (const DictFunction* row = SelectedRow()) request.fileName = SuggestedOutputName(dict01, *row);
    std::optional<std::string> path = view_.ChooseSaveFile(request);
    if (path) {
      saveFolder_ = FolderOf(*path);
      saveFolderDict01_ = dict01;
    }
    return path;
  });
}

void MainDialogModel::SetInputsEnabled(InputSet inputs, bool enabled) {
  OnWindow([this, inputs, enabled] {
    view_.EnableInputs(inputs, enabled);
    // Unlocking the Execute button is a run's last call to the dialog.
    if (enabled && (inputs & kExecuteButton)) runActive_ = false;
  });
}

std::chrono::system_clock::time_point MainDialogModel::Now() { return std::chrono::system_clock::now(); }

}  // namespace px::ui
