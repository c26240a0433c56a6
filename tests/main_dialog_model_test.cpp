// The main dialog's model over a fake window: sequences of the window's
// events and the state each must leave the window in, runs through the
// model's port from real workers, the remembered size and the Save As
// dialog's folder.

#include "ui/main_dialog_model.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "catalogue/catalogue.h"
#include "catalogue/execute.h"
#include "dict/format.h"
#include "runner/job.h"
#include "tests/support/dict_fixture.h"
#include "tests/support/temp_dir.h"
#include "ui/dialog_texts.h"

namespace px::test {
namespace {

using ui::FileRequest;
using ui::MainDialogModel;
using ui::WindowSize;

constexpr InputSet kAllInputs = kAlwaysLocked | kDict02Edit | kDict02Browse;

// A window as plain fields. Calls from a worker are queued and run when the
// test's thread, the window's, serves them.
class FakeView final : public ui::MainDialogView {
 public:
  // What the window shows.
  std::string dict01, dict02;
  int combo = -2;  // -2: never set
  InputSet shown = 0;
  InputSet enabled = kAllInputs;
  std::string log;
  bool progressShown = false;
  uint32_t progressMaximum = 0, progressPosition = 0;
  std::vector<std::string> boxes;  // "caption: text"
  std::vector<std::string> asked;  // the questions
  std::vector<FileRequest> opened, saved;
  std::vector<WindowSize> resized;
  WindowSize normal{640, 300}, screen{1280, 800};

  // The answers, and steps to take while a box is shown (the run waits).
  std::deque<bool> answers;
  std::function<void()> whileAsked;
  std::deque<std::optional<std::string>> paths;

  // Serves the worker's calls until `done` holds.
  void ServeUntil(const std::function<bool()>& done) {
    std::unique_lock lock(mutex_);
    while (!done()) {
      if (queue_.empty()) {
        changed_.wait(lock);
        continue;
      }
      Queued next = queue_.front();
      queue_.pop_front();
      lock.unlock();
      next.call();
      lock.lock();
      if (next.done != nullptr) *next.done = true;
      changed_.notify_all();
    }
  }
  MainDialogModel* model = nullptr;

  void RunOnWindowThread(const std::function<void()>& call) override {
    std::unique_lock lock(mutex_);
    bool done = false;
    queue_.push_back({call, &done});
    changed_.notify_all();
    changed_.wait(lock, [&] { return done; });
  }
  void WakeForProgress() override {
    std::lock_guard lock(mutex_);
    queue_.push_back({[this] { model->DeliverProgress(); }, nullptr});
    changed_.notify_all();
  }
  std::string EditText(Input edit) override { return edit == kDict02Edit ? dict02 : dict01; }
  void SetEditText(Input edit, std::string_view text) override { (edit == kDict02Edit ? dict02 : dict01) = text; }
  void ShowFunction(int index) override { combo = index; }
  void ShowInputs(InputSet inputs) override { shown = inputs; }
  void SetCues(std::string_view, std::string_view) override {}
  void EnableInputs(InputSet inputs, bool on) override { enabled = on ? enabled | inputs : enabled & ~inputs; }
  void ReplaceLog(std::string_view text) override { log = text; }
  void AppendLog(std::string_view text) override { log += text; }
  void ShowProgress(bool visible) override { progressShown = visible; }
  void SetProgressRange(uint32_t maximum) override { progressMaximum = maximum; }
  void SetProgressPosition(uint32_t position) override { progressPosition = position; }
  void ShowMessage(std::string_view caption, MessageIcon, std::string_view text) override {
    boxes.push_back(std::string(caption) + ": " + std::string(text));
  }
  bool AskYesNo(std::string_view, std::string_view text) override {
    asked.emplace_back(text);
    if (whileAsked) std::exchange(whileAsked, {})();
    if (answers.empty()) return false;
    const bool yes = answers.front();
    answers.pop_front();
    return yes;
  }
  std::optional<std::string> ChooseOpenFile(const FileRequest& request) override {
    opened.push_back(request);
    return NextPath();
  }
  std::optional<std::string> ChooseSaveFile(const FileRequest& request) override {
    saved.push_back(request);
    return NextPath();
  }
  WindowSize NormalSize() override { return normal; }
  WindowSize ScreenSize() override { return screen; }
  void Resize(WindowSize size) override { resized.push_back(size); }

 private:
  std::optional<std::string> NextPath() {
    if (paths.empty()) return std::nullopt;
    std::optional<std::string> path = paths.front();
    paths.pop_front();
    return path;
  }
  struct Queued {
    std::function<void()> call;
    bool* done;
  };
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Queued> queue_;
};

const DictFunction& Row(std::string_view number) { return *FindFunctionByNumber(number); }
int Index(std::string_view number) { return IndexOf(Row(number)); }
std::string Help(std::string_view number) { return std::string(Row(number).help); }
std::string Question(std::string_view number) { return Row(number).job->spec.question; }

ui::Remembered Remembering(std::string function) {
  ui::Remembered remembered;
  remembered.function = std::move(function);
  return remembered;
}

ui::Remembered RememberingSize(int width, int height) {
  ui::Remembered remembered;
  remembered.width = width;
  remembered.height = height;
  return remembered;
}

// A window with its model, and the window's events as a user makes them.
struct Window {
  FakeView view;
  MainDialogModel model{view};
  Window() { view.model = &model; }
  ~Window() {
    view.ServeUntil([this] { return !model.RunActive(); });
  }

  void Start(const ui::Remembered& remembered = {}) { model.Start(remembered); }
  // The user picks a row: the combo box shows it and says so.
  void Pick(int index) {
    view.combo = index;
    model.SelectFunction(index);
  }
  // The list closes showing `shown`, as a cancelled list goes back to the
  // row it opened on without a selection change.
  void CloseListShowing(int shown) {
    view.combo = shown;
    model.FunctionListClosed();
  }
  void Execute() {
    model.Execute();
    view.ServeUntil([this] { return !model.RunActive(); });
  }
};

struct SequenceCase {
  const char* name;
  std::function<void(Window&)> events;
  int combo;
  std::optional<std::string> log;  // nothing: not compared
  InputSet shown;
  std::vector<std::string> asked = {};
  std::vector<std::string> boxes = {};
};

TEST(MainDialogModelTest, EventSequencesLeaveTheWindowAsTheySay) {
  TempDir dir;
  const std::string dict = dir.File("items.txt");
  WriteFileBytes(dict, DictBytes(NumberedEntries(3)));
  const std::string countLine = "资源数量：3\r\n";
  const std::string refusal = std::string(ui::kRunningOnCloseCaption) + ": " + ui::kRunningOnCloseText;
  // End in an open list goes to the last row.
  const int last = static_cast<int>(FunctionCatalogue().size()) - 1;
  const std::string_view lastNumber = FunctionCatalogue().back().number;

  const SequenceCase cases[] = {
      {"start shows 00", [](Window& w) { w.Start(); }, 0, Help("00"), Row("00").inputsShown},
      {"start shows the remembered function", [](Window& w) { w.Start(Remembering("04")); }, Index("04"), Help("04"),
       Row("04").inputsShown},
      {"a function this version lacks gives 00", [](Window& w) { w.Start(Remembering("99")); }, 0, Help("00"),
       Row("00").inputsShown},
      {"a selection shows the function's inputs and help", [](Window& w) { w.Pick(Index("13")); }, Index("13"),
       Help("13"), Row("13").inputsShown},
      {"a later selection hides the earlier one's inputs",
       [](Window& w) {
         w.Pick(Index("13"));
         w.Pick(Index("01"));
       },
       Index("01"), Help("01"), Row("01").inputsShown},
      {"no selection hides every input and keeps the help", [](Window& w) { w.Pick(-1); }, -1, Help("00"), 0},
      {"a selection replaces a run's log",
       [&](Window& w) {
         w.Execute();
         w.Pick(Index("03"));
       },
       Index("03"),
       Help("03"),
       Row("03").inputsShown,
       {Question("00")}},
      // End in the open list (the last row, its help shows), Enter swallowed, a click
      // on Execute that only closes the list, which goes back to 00.
      {"a list closed elsewhere shows the selection again and runs it",
       [&](Window& w) {
         w.Pick(last);
         w.CloseListShowing(0);
       },
       last, Help(lastNumber), Row(lastNumber).inputsShown},
      {"Execute runs the function whose help shows",
       [&](Window& w) {
         w.Pick(last);
         w.CloseListShowing(0);
         w.view.dict02 = w.view.dict01;  // in case it reads two
         w.Execute();
       },
       last,
       std::nullopt,
       Row(lastNumber).inputsShown,
       {Question(lastNumber)}},
      {"Execute without a selection fails",
       [](Window& w) {
         w.Pick(-1);
         w.Execute();
       },
       -1,
       Help("00"),
       0,
       {},
       {std::string(ui::kExecuteFailedCaption) + ": " + kExecuteFailedText}},
      {"closing and a second Execute are refused during a run",
       [&](Window& w) {
         w.view.whileAsked = [&w, &refusal] {
           w.model.Execute();
           EXPECT_FALSE(w.model.MayClose());
           EXPECT_EQ(w.view.boxes, std::vector<std::string>{refusal});
         };
         w.Execute();
         EXPECT_TRUE(w.model.MayClose());
       },
       0,
       // 00 asks before its count line.
       Help("00"),
       Row("00").inputsShown,
       {Question("00")},
       {refusal}},
  };
  for (const SequenceCase& c : cases) {
    SCOPED_TRACE(c.name);
    Window window;
    // The cases named "start" start the window themselves.
    if (!std::string_view(c.name).starts_with("start")) window.Start();
    window.view.dict01 = dict;
    c.events(window);
    EXPECT_EQ(window.view.combo, c.combo);
    if (c.log) {
      EXPECT_EQ(window.view.log, *c.log);
    }
    EXPECT_EQ(window.view.shown, c.shown);
    EXPECT_EQ(window.view.asked, c.asked);
    EXPECT_EQ(window.view.boxes, c.boxes);
    // Between runs every input is enabled and the bar hidden.
    EXPECT_EQ(window.view.enabled, kAllInputs);
    EXPECT_FALSE(window.view.progressShown);
    EXPECT_FALSE(window.model.RunActive());
  }
}

TEST(MainDialogModelTest, TheCompletionBoxCountsTheLoadsWarnings) {
  TempDir dir;
  std::string bytes = DictBytes(NumberedEntries(3));
  const std::string whole = dir.File("whole.txt");
  WriteFileBytes(whole, bytes);
  // Without its end marker the load warns once.
  const std::string cut = dir.File("cut.txt");
  WriteFileBytes(cut, bytes.substr(0, bytes.rfind("kqmrt_res_All_End")));
  for (const auto& [path, note] :
       {std::pair{whole, std::string()}, std::pair{cut, Format(ui::kLoadWarningsNote, 1u)}}) {
    SCOPED_TRACE(path);
    Window window;
    window.Start();
    window.view.dict01 = path;
    window.view.answers = {true};
    window.Execute();
    ASSERT_EQ(window.view.boxes.size(), 1u);
    const std::string& box = window.view.boxes[0];
    EXPECT_TRUE(box.starts_with("信息: 保存新的字典资源 完成！")) << box;
    EXPECT_TRUE(box.ends_with("\r\n" + note)) << box;
    // The log holds the warning itself, and the completion text without the note.
    EXPECT_EQ(window.view.log.find("警告：") != std::string::npos, !note.empty()) << window.view.log;
    EXPECT_EQ(window.view.log.find("见日志"), std::string::npos);
  }
}

TEST(MainDialogModelTest, ProgressPositionsAreCoalescedAndLandBeforeTheNextCall) {
  Window window;
  window.Start();
  uint32_t positionWhenAsked = 0;
  window.view.whileAsked = [&] { positionWhenAsked = window.view.progressPosition; };
  std::atomic<bool> done{false};
  std::thread worker([&] {
    window.model.ProgressRange(100000);
    for (uint32_t i = 0; i <= 100000; ++i) window.model.ProgressPosition(i);
    window.model.AskYesNo("问题", "？");
    // A new window: no older position may land after the range.
    window.model.ProgressRange(8000);
    window.model.ProgressPosition(17);
    done = true;
    window.view.WakeForProgress();  // wakes the loop below
  });
  window.view.ServeUntil([&] { return done.load(); });
  worker.join();
  window.view.ServeUntil([&] { return window.view.progressPosition == 17; });
  EXPECT_EQ(window.view.progressMaximum, 8000u);
  EXPECT_EQ(positionWhenAsked, 100000u);
}

TEST(MainDialogModelTest, TheRememberedSizeIsBoundedByTheScreen) {
  struct Case {
    int width, height;
    std::vector<WindowSize> resized;
  };
  const Case cases[] = {
      {0, 0, {}},                     // nothing remembered: the least size
      {900, 500, {{900, 500}}},       // fits
      {40000, 40000, {{1280, 800}}},  // a settings file written by hand
      {2000, 600, {{1280, 600}}},     // from a wider screen
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    Window window;
    window.Start(RememberingSize(c.width, c.height));
    EXPECT_EQ(window.view.resized, c.resized);
  }
}

TEST(MainDialogModelTest, TheSaveDialogStartsBesideDictionary01UnlessItsOutputWentElsewhere) {
  Window window;
  window.Start(Remembering("04"));
  auto save = [&](const std::string& dict01, std::optional<std::string> answer) {
    window.view.dict01 = dict01;
    window.view.paths = {answer};
    window.model.ChooseSavePath(kTxtSaveDialog);
    return window.view.saved.back();
  };
  // Beside dictionary 01, with the suggested name.
  FileRequest first = save("/data/game/items.txt", "/data/out/items.04.txt");
  EXPECT_EQ(first.folder, "/data/game");
  EXPECT_EQ(first.fileName, "items.04.txt");
  EXPECT_EQ(first.filter.label, kTxtSaveDialog.filter.label);
  // The same dictionary 01 again: where its output went.
  EXPECT_EQ(save("/data/game/items.txt", std::nullopt).folder, "/data/out");
  // Another one: beside it.
  EXPECT_EQ(save("/data/mods/extra.txt", std::nullopt).folder, "/data/mods");
  // A bare name has no folder: where the last output went.
  EXPECT_EQ(save("extra.txt", std::nullopt).folder, "/data/out");

  // The next session remembers it.
  window.view.dict01 = "/data/game/items.txt";
  const ui::Remembered remembered = window.model.ToRemember();
  EXPECT_EQ(remembered.function, "04");
  EXPECT_EQ(remembered.saveFolder, "/data/out");
  EXPECT_EQ(remembered.saveFolderDict01, "/data/game/items.txt");
  EXPECT_EQ(remembered.width, window.view.normal.width);
  Window again;
  again.Start(remembered);
  EXPECT_EQ(again.view.dict01, "/data/game/items.txt");
  again.view.paths = {std::nullopt};
  again.model.ChooseSavePath(kTxtSaveDialog);
  EXPECT_EQ(again.view.saved.back().folder, "/data/out");
}

TEST(MainDialogModelTest, BrowseFillsTheEditAndRemembersTheFolder) {
  Window window;
  window.Start(Remembering("43"));
  window.view.dict01 = "typed by hand";
  window.view.paths = {std::nullopt, "/data/books/book.xlsx", "/data/dicts/two.txt"};
  window.model.Browse(kDict01Edit);
  EXPECT_EQ(window.view.dict01, "typed by hand");
  window.model.Browse(kDict01Edit);
  window.model.Browse(kDict02Edit);
  EXPECT_EQ(window.view.dict01, "/data/books/book.xlsx");
  EXPECT_EQ(window.view.dict02, "/data/dicts/two.txt");
  ASSERT_EQ(window.view.opened.size(), 3u);
  // 43 reads a workbook through button 1001; button 1002 takes a dictionary.
  EXPECT_EQ(window.view.opened[1].filter.label, Row("43").dict01Filter.label);
  EXPECT_EQ(window.view.opened[1].defaultExtension, "");
  EXPECT_EQ(window.view.opened[2].filter.label, kTxtSaveDialog.filter.label);
  EXPECT_EQ(window.view.opened[2].folder, "/data/books");
  EXPECT_EQ(window.model.ToRemember().openFolder, "/data/dicts");
}

}  // namespace
}  // namespace px::test
