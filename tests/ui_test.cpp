// What the dialog's front ends share: the resize rule, the cues, the
// suggested output name and the remembered function.

#include <gtest/gtest.h>

#include "catalogue/catalogue.h"
#include "ui/cues.h"
#include "ui/dialog_layout.h"
#include "ui/remembered.h"
#include "ui/suggested_name.h"

namespace px::test {
namespace {

using ui::Rect;

TEST(DialogLayoutTest, ControlsFollowTheirAnchors) {
  struct Case {
    ui::Anchors anchors;
    Rect expected;  // from {10, 20, 30, 40} grown by 5 x 7
  };
  // Both side anchors stretch the width from 30 to 35, while the right one alone moves x from 10
  // to 15. Likewise, top and bottom stretch the height from 40 to 47, and bottom without top moves
  // y from 20 to 27.
  const Case cases[] = {
      {ui::kAnchorLeft | ui::kAnchorTop, {10, 20, 30, 40}},
      {ui::kAnchorLeft | ui::kAnchorTop | ui::kAnchorRight, {10, 20, 35, 40}},
      {ui::kAnchorTop | ui::kAnchorRight, {15, 20, 30, 40}},
      {ui::kAnchorLeft | ui::kAnchorTop | ui::kAnchorRight | ui::kAnchorBottom, {10, 20, 35, 47}},
      {ui::kAnchorLeft | ui::kAnchorRight | ui::kAnchorBottom, {10, 27, 35, 40}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.anchors);
    EXPECT_EQ(ui::FollowResize({10, 20, 30, 40}, c.anchors, 5, 7), c.expected);
  }
  // The template is the least size: a smaller window moves nothing.
  EXPECT_EQ(ui::FollowResize({10, 20, 30, 40}, ui::kAnchorRight | ui::kAnchorBottom, -5, -7), (Rect{10, 20, 30, 40}));
}

TEST(DialogLayoutTest, TemplateKeepsItsControlsInsideItsLeastSize) {
  const ui::DialogTemplate& dialog = ui::MainDialogTemplate();
  EXPECT_EQ(dialog.id, 102);
  EXPECT_EQ(dialog.width, 300);
  EXPECT_EQ(dialog.height, 100);
  ASSERT_EQ(dialog.controls.size(), 8u);
  for (const ui::TemplateControl& control : dialog.controls) {
    SCOPED_TRACE(control.id);
    // In a dialog template a combo box's height includes its dropped-down list, which may reach
    // past the dialog's edge. Only the closed field has to fit.
    const int height = control.kind == ui::ControlKind::ComboBox ? ui::kComboFieldHeight : control.height;
    EXPECT_LE(control.x + control.width, dialog.width);
    EXPECT_LE(control.y + height, dialog.height);
  }
}

TEST(CuesTest, EveryShownEdit1003SaysWhatGoesThere) {
  for (const DictFunction& row : FunctionCatalogue()) {
    SCOPED_TRACE(row.number);
    EXPECT_FALSE(ui::Dict01Cue(row).empty());
    // Checked both ways: a function that shows the edit needs a cue, and one that hides it must
    // have none.
    EXPECT_EQ(ui::Dict02Cue(row).empty(), !(row.inputsShown & kDict02Edit));
  }
  EXPECT_EQ(ui::Dict01Cue(*FindFunctionByNumber("00")), "字典01文件");
  EXPECT_EQ(ui::Dict02Cue(*FindFunctionByNumber("22")), "字节数");
}

TEST(SuggestedNameTest, Dict01NameWithTheFunctionsNumberAndExtension) {
  struct Case {
    const char* path;
    const char* number;
    const char* name;
  };
  // The last extension of the file name gives way to the number and the function's own extension,
  // so items.utf8.txt keeps its utf8. A dot in a folder name or at the start of the name begins no
  // extension. Both separators count on every system, and a path without a file name suggests
  // nothing.
  const Case cases[] = {
      {"/home/t/items.txt", "04", "items.04.txt"},
      {"D:\\game\\items.txt", "04", "items.04.txt"},
      {"items.txt", "13", "items.13.txt"},
      {"/home/t/items.txt", "40", "items.40.xls"},
      {"/home/t/items.txt", "50", "items.50.dat"},
      {"/home/t/items.txt", "51", "items.51.po"},
      {"/home/t/items.po", "52", "items.52.txt"},
      {"/home/t/items.txt", "41", "items.41.utf8.txt"},
      {"/home/t/back.xlsx", "43", "back.43.utf8.txt"},
      {"/home/t/items.utf8.txt", "42", "items.utf8.42.txt"},
      {"/home/t.v2/items", "07", "items.07.txt"},
      {"/home/t/.items", "07", ".items.07.txt"},
      {"", "04", ""},
      {"/home/t/", "04", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " " + c.number);
    EXPECT_EQ(ui::SuggestedOutputName(c.path, *FindFunctionByNumber(c.number)), c.name);
  }
}

TEST(RememberedTest, TheRememberedFunctionOrFunction00) {
  // The stored text is a function number, not an index: "40" stands at index 26, yet "26" falls
  // back to 0, as does an empty text.
  const std::pair<const char*, int> cases[] = {{"04", 4}, {"40", 26}, {"43", 32}, {"26", 0}, {"", 0}};
  for (const auto& [number, index] : cases) {
    ui::Remembered remembered;
    remembered.function = number;
    EXPECT_EQ(ui::RememberedIndex(remembered), index) << number;
  }
}

TEST(RememberedTest, FolderOfAPath) {
  // The separator is dropped except at a root, where it is part of the meaning: on Windows "C:"
  // alone is the current folder of that drive, not its root.
  const std::pair<const char*, const char*> cases[] = {
      {"/home/t/items.txt", "/home/t"},
      {"D:\\game\\items.txt", "D:\\game"},
      {"/items.txt", "/"},
      {"C:\\items.txt", "C:\\"},
      {"items.txt", ""},
  };
  for (const auto& [path, folder] : cases) EXPECT_EQ(ui::FolderOf(path), folder) << path;
}

}  // namespace
}  // namespace px::test
