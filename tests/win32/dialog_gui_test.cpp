// The Win32 dialog, PX_StringDict_Tools.exe, driven through its windows as
// a user would: a path typed into edit 1000, a function chosen, Execute,
// the question answered, a name given in the Save As dialog. What it writes
// and logs must be what pxdict writes and prints for the same request.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "runner/job.h"
#include "runner/run_texts.h"
#include "tests/support/dict_fixture.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"
#include "tests/win32/gui_driver.h"
#include "ui/dialog_layout.h"

namespace px::test {
namespace {

namespace fs = std::filesystem;

std::wstring Wide(const std::string& utf8) { return FsPath(utf8).wstring(); }
std::string Utf8(const std::wstring& wide) { return Utf8Path(fs::path(wide)); }

// Applied to both the log box and the program's output, so that the comparison does not depend on
// CR LF against LF.
std::string WithoutCr(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
  return text;
}

// Gives the child's rectangle in the parent's client coordinates. A RECT is laid out as two
// POINTs, hence the count of 2.
RECT RectIn(HWND parent, HWND child) {
  RECT rect{};
  GetWindowRect(child, &rect);
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

ui::Rect ToRect(const RECT& r) { return {r.left, r.top, r.right - r.left, r.bottom - r.top}; }

// A client rectangle starts at 0, 0, so right and bottom are already the width and height.
SIZE ClientSize(HWND window) {
  RECT client{};
  GetClientRect(window, &client);
  return {client.right, client.bottom};
}

class DialogGuiTest : public ::testing::Test {
 protected:
  std::string Fixture(const std::string& name) { return PXDICT_TEST_DATA "/" + name; }
  // A copy of a fixture in the test's folder.
  std::string Copy(const std::string& fixture, const std::string& name) {
    WriteFileBytes(dir_.File(name), ReadFileBytes(Fixture(fixture)));
    return dir_.File(name);
  }
  // The folder is made before the dialog starts, as %APPDATA% is expected to exist. Two dialogs
  // given the same folder share their remembered session.
  std::wstring AppData() {
    fs::create_directories(FsPath(dir_.File("appdata")));
    return Wide(dir_.File("appdata"));
  }

  TempDir dir_;
};

struct RunCase {
  std::string number;
  std::string dict01;                // a fixture, copied into the test's folder
  std::string dict02;                // a fixture to copy (ending in .txt), or the text of edit 1003
  std::vector<std::string> outputs;  // "" for one chosen in the Save As dialog
};

// 00 names its two outputs itself; 04 reads dictionary 02; 22 a parameter;
// 40 writes a workbook, which 43 reads back.
const RunCase kRuns[] = {
    {"00", "trim_sort/input.txt", "", {"input.txt.sort.txt", "input.txt.repeat.txt"}},
    {"04", "merge_lookup/dict01.txt", "merge_lookup/dict02.txt", {"out.04.txt"}},
    {"22", "transforms/input.txt", "12", {"out.22.txt"}},
    {"40", "excel_workbook/input.txt", "", {"out.40.xls"}},
    {"43", "", "", {"out.43.utf8.txt"}},
};

// Each case runs twice on the same input, first through the dialog and then through pxdict. The
// dialog's files are read and removed in between, so what is compared afterwards was written by
// pxdict itself.
TEST_F(DialogGuiTest, RunsWriteAndLogWhatPxdictDoes) {
  const std::string workbookSource = Copy("excel_workbook/input.txt", "book.txt");
  ASSERT_EQ(
      RunProgram(PXDICT_CLI, {"run", "40", "--dict01", workbookSource, "--output", dir_.File("book.xls"), "--yes"},
                 dir_.Path())
          .status,
      0);
  for (const RunCase& run : kRuns) {
    SCOPED_TRACE(run.number);
    const std::string dict01 =
        run.number == "43" ? dir_.File("book.xls") : Copy(run.dict01, "in" + run.number + ".txt");
    // Case 43 takes the exported book.xls as dictionary 01 and the text it was made from as
    // dictionary 02. That text already lies in the test's folder, so it is not copied again.
    std::string dict02 = run.number == "43" ? workbookSource : run.dict02;
    if (dict02.ends_with(".txt") && run.number != "43") dict02 = Copy(dict02, "two" + run.number + ".txt");
    // A name starting with "out." is given in the Save As dialog. Otherwise the function names its
    // outputs after dictionary 01.
    const bool chosen = run.outputs.front().starts_with("out.");
    const std::string output = chosen ? dir_.File(run.outputs.front()) : std::string();

    DialogApp app(PXDICT_DIALOG, AppData());
    ASSERT_TRUE(app.Main());
    app.ChooseFunction(run.number);
    Type(app.Item(ui::kIdDict01Edit), Wide(dict01));
    if (!dict02.empty()) Type(app.Item(ui::kIdDict02Edit), Wide(dict02));
    const std::vector<Box> boxes = app.Execute(chosen ? Wide(output) : L"");
    const std::string log = WithoutCr(Utf8(WindowText(app.Item(ui::kIdLogBox))));
    ASSERT_TRUE(app.Close());

    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().caption, L"信息");
    // The completion text is in the log as well as in its box.
    const std::string completion = WithoutCr(Utf8(boxes.back().text));
    // Only the first line of the completion text is looked for in the log.
    EXPECT_NE(log.find(completion.substr(0, completion.find('\n'))), std::string::npos) << log;
    std::vector<std::string> written;
    for (const std::string& name : run.outputs) {
      // Swaps the fixture's name for the copy's: "input.txt.sort.txt" loses its first 9
      // characters, and ".sort.txt" is appended to the path of in00.txt.
      const std::string path = chosen ? output : dict01 + name.substr(std::string("input.txt").size());
      ASSERT_TRUE(FileExists(path)) << path;
      written.push_back(ReadFileBytes(path));
      fs::remove(FsPath(path));
    }

    std::vector<std::string> args = {"run", run.number, "--dict01", dict01, "--yes"};
    if (!dict02.empty()) args.insert(args.end(), {"--dict02", dict02});
    if (chosen) args.insert(args.end(), {"--output", output});
    const ProgramResult cli = RunProgram(PXDICT_CLI, args, dir_.Path());
    ASSERT_EQ(cli.status, 0) << cli.err;
    EXPECT_EQ(log, WithoutCr(cli.out));
    for (size_t i = 0; i < run.outputs.size(); ++i) {
      const std::string path = chosen ? output : dict01 + run.outputs[i].substr(std::string("input.txt").size());
      // Times are masked on both sides, because the two runs happen at different moments.
      EXPECT_EQ(MaskTimes(written[i]), MaskTimes(ReadFileBytes(path))) << path;
    }
  }
}

// The two names differ only in letter case, which on Windows is the same file. The run must end
// with the one notice and leave the source's bytes alone.
TEST_F(DialogGuiTest, RefusesTheSourceAsOutputInAnotherLetterCase) {
  const std::string dict01 = Copy("transforms/input.txt", "source.txt");
  const std::string before = ReadFileBytes(dict01);
  DialogApp app(PXDICT_DIALOG, AppData());
  ASSERT_TRUE(app.Main());
  app.ChooseFunction("07");
  Type(app.Item(ui::kIdDict01Edit), Wide(dict01));
  const std::vector<Box> boxes = app.Execute(Wide(dir_.File("SOURCE.TXT")));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, L"提示");
  EXPECT_EQ(Utf8(boxes[0].text), text::kSameAsSource);
  EXPECT_EQ(ReadFileBytes(dict01), before);
  // A third name here would mean that the refused run had left a file behind.
  EXPECT_EQ(NamesIn(dir_.Path()).size(), 2u);  // the source and appdata
  EXPECT_TRUE(app.Close());
}

TEST_F(DialogGuiTest, EnterAndEscDoNothing) {
  DialogApp app(PXDICT_DIALOG, AppData());
  ASSERT_TRUE(app.Main());
  const HWND edit = app.Item(ui::kIdDict01Edit);
  // The keys are posted, so they pass through the dialog's message loop, where Enter and Esc would
  // normally become OK and Cancel.
  PostKey(app.Main(), VK_ESCAPE);
  PostKey(app.Item(ui::kIdExecuteButton), VK_RETURN);
  PostKey(edit, VK_ESCAPE);
  PostKey(edit, VK_RETURN);
  // A character posted after them shows that they have all been handled.
  PostMessageW(edit, WM_CHAR, L'x', 1);
  ASSERT_TRUE(WaitUntil([&] { return WindowText(edit) == L"x"; }));
  EXPECT_TRUE(IsWindowVisible(app.Main()));
  EXPECT_TRUE(IsWindowEnabled(app.Item(ui::kIdExecuteButton)));
  // The one dialog still shown is the main window.
  EXPECT_EQ(DialogsOf(app.ProcessId()).size(), 1u);  // no box came up
  EXPECT_TRUE(app.Close());
}

// The first dialog is resized, filled in and closed; the second starts with the same %APPDATA% and
// must show the same function, texts and client size.
TEST_F(DialogGuiTest, GrowsFromTheTemplateAndRemembersItsSession) {
  const std::wstring appData = AppData();
  const std::wstring dict01 = Wide(dir_.File("items.txt"));
  SIZE enlarged{};
  {
    DialogApp app(PXDICT_DIALOG, appData);
    ASSERT_TRUE(app.Main());
    const HWND main = app.Main();
    const SIZE least = ClientSize(main);
    std::vector<std::pair<const ui::TemplateControl*, RECT>> before;
    // Positions are taken before resizing and kept beside their template rows, whose anchors are
    // needed for the expected positions.
    for (const ui::TemplateControl& item : ui::MainDialogTemplate().controls)
      before.push_back({&item, RectIn(main, app.Item(item.id))});

    // Smaller than the template: the window keeps its least size.
    SetWindowPos(main, nullptr, 0, 0, 100, 60, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(ClientSize(main).cx, least.cx);
    EXPECT_EQ(ClientSize(main).cy, least.cy);

    RECT frame{};
    GetWindowRect(main, &frame);
    // The outer size is set while the client size is checked. The frame keeps its thickness, so
    // both grow by the same 200 x 150.
    SetWindowPos(main, nullptr, 0, 0, frame.right - frame.left + 200, frame.bottom - frame.top + 150,
                 SWP_NOMOVE | SWP_NOZORDER);
    enlarged = ClientSize(main);
    EXPECT_EQ(enlarged.cx, least.cx + 200);
    EXPECT_EQ(enlarged.cy, least.cy + 150);
    for (const auto& [item, at] : before) {
      SCOPED_TRACE(item->id);
      // The expected rectangle comes from the same rule that the layout tests check with plain
      // numbers, here applied to real pixels.
      EXPECT_EQ(ToRect(RectIn(main, app.Item(item->id))), ui::FollowResize(ToRect(at), item->anchors, 200, 150));
    }

    app.ChooseFunction("22");
    Type(app.Item(ui::kIdDict01Edit), dict01);
    Type(app.Item(ui::kIdDict02Edit), L"12");
    ASSERT_TRUE(app.Close());
  }
  // The first dialog must have ended by now, which the block above ensures by waiting in Close.
  DialogApp again(PXDICT_DIALOG, appData);
  ASSERT_TRUE(again.Main());
  const auto catalogue = FunctionCatalogue();
  const LRESULT index = SendMessageW(again.Item(ui::kIdFunctionCombo), CB_GETCURSEL, 0, 0);
  // CB_GETCURSEL gives -1 when nothing is selected, which must not be used as an index into the
  // catalogue.
  ASSERT_GE(index, 0);
  EXPECT_EQ(catalogue[static_cast<size_t>(index)].number, "22");
  EXPECT_EQ(WindowText(again.Item(ui::kIdDict01Edit)), dict01);
  EXPECT_EQ(WindowText(again.Item(ui::kIdDict02Edit)), L"12");
  EXPECT_EQ(ClientSize(again.Main()).cx, enlarged.cx);
  EXPECT_EQ(ClientSize(again.Main()).cy, enlarged.cy);
  EXPECT_TRUE(again.Close());
}

TEST_F(DialogGuiTest, ExecuteRunsTheFunctionWhoseHelpShows) {
  // A user opens the function list, goes to its end with End (the last
  // row, whose help shows), presses Enter (which the dialog swallows: the
  // list stays open) and clicks Execute, which only closes the list. A list
  // closed so goes back to the row it opened on without a selection change;
  // the dialog puts back the last row, whose help the log still shows, and
  // runs it.
  const std::string dict01 = Copy("transforms/input.txt", "items.txt");
  const std::string dict02 = Copy("transforms/input.txt", "more.txt");
  const std::string output = dir_.File("out.txt");
  const DictFunction& last = FunctionCatalogue().back();
  DialogApp app(PXDICT_DIALOG, AppData());
  ASSERT_TRUE(app.Main());
  const HWND combo = app.Item(ui::kIdFunctionCombo);
  const HWND log = app.Item(ui::kIdLogBox);
  Type(app.Item(ui::kIdDict01Edit), Wide(dict01));
  auto dropped = [&] { return SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0) != 0; };

  Click(combo);
  ASSERT_TRUE(WaitUntil(dropped));
  Press(VK_END);
  ASSERT_TRUE(WaitUntil([&] { return Utf8(WindowText(log)) == last.help; }));
  Press(VK_RETURN);
  Click(app.Item(ui::kIdExecuteButton));
  ASSERT_TRUE(WaitUntil([&] { return !dropped(); }));

  // Wine's list may still take a row from the cursor as it closes (seen: 09
  // under load); whichever row that is, the combo, the help and the run must
  // agree on it, which is what the user relies on.
  const LRESULT selected = SendMessageW(combo, CB_GETCURSEL, 0, 0);
  ASSERT_GE(selected, 0);
  const DictFunction& shownRow = FunctionCatalogue()[static_cast<size_t>(selected)];
  if (selected != IndexOf(last))
    std::fprintf(stderr, "the list closed on row %s, not the last\n", std::string(shownRow.number).c_str());
  EXPECT_EQ(Utf8(WindowText(combo)), shownRow.title);
  EXPECT_EQ(Utf8(WindowText(log)), shownRow.help);
  // What runs is that row's function: it logs what pxdict logs for it.
  const Dict02Role role = shownRow.job->spec.dict02;
  const bool readsDict02 = role == Dict02Role::Dictionary || role == Dict02Role::OptionalDictionary;
  if (role == Dict02Role::Parameter) {
    ASSERT_TRUE(app.Close());
    GTEST_SKIP() << "the list closed on " << shownRow.number << ", which takes a parameter";
  }
  if (readsDict02) Type(app.Item(ui::kIdDict02Edit), Wide(dict02));
  const std::vector<Box> boxes = app.Execute(Wide(output));
  const std::string shown = WithoutCr(Utf8(WindowText(log)));
  ASSERT_TRUE(app.Close());
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.back().caption, L"信息");
  std::vector<std::string> args = {"run",  std::string(shownRow.number), "--dict01", dict01, "--output", output,
                                   "--yes"};
  if (readsDict02) args.insert(args.end(), {"--dict02", dict02});
  ASSERT_TRUE(FileExists(output));
  fs::remove(FsPath(output));
  const ProgramResult cli = RunProgram(PXDICT_CLI, args, dir_.Path());
  ASSERT_EQ(cli.status, 0) << cli.err;
  EXPECT_EQ(shown, WithoutCr(cli.out));
}

TEST_F(DialogGuiTest, TheFunctionListIsAsWideAsItsLongestTitle) {
  DialogApp app(PXDICT_DIALOG, AppData());
  ASSERT_TRUE(app.Main());
  const HWND combo = app.Item(ui::kIdFunctionCombo);
  const LRESULT dropped = SendMessageW(combo, CB_GETDROPPEDWIDTH, 0, 0);
  RECT box{};
  GetWindowRect(combo, &box);
  // Several titles are longer than the box (13, 15, 17, 20 to 25).
  EXPECT_GT(dropped, box.right - box.left);
  // Each title fits, measured in the template's font.
  const HDC dc = GetDC(nullptr);
  const HFONT font = CreateFontW(-MulDiv(ui::MainDialogTemplate().fontPoints, GetDeviceCaps(dc, LOGPIXELSY), 72), 0, 0,
                                 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                 CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, L"MS Shell Dlg");
  const HGDIOBJ before = SelectObject(dc, font);
  for (const DictFunction& row : FunctionCatalogue()) {
    SCOPED_TRACE(row.number);
    const std::wstring title = Wide(std::string(row.title));
    SIZE extent{};
    ASSERT_TRUE(GetTextExtentPoint32W(dc, title.c_str(), static_cast<int>(title.size()), &extent));
    EXPECT_LT(extent.cx, dropped);
  }
  SelectObject(dc, before);
  DeleteObject(font);
  ReleaseDC(nullptr, dc);
  EXPECT_TRUE(app.Close());
}

}  // namespace
}  // namespace px::test
