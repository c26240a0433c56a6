#include "ui/dialog_layout.h"

#include <algorithm>
#include <array>

namespace px::ui {
namespace {

constexpr Anchors kTopWide = kAnchorLeft | kAnchorTop | kAnchorRight;
constexpr Anchors kTopRight = kAnchorTop | kAnchorRight;

// The edits, the combo box and the log box take the room a larger window
// gives; the buttons stay beside them at the right; the progress bar stays
// under the log box at its own height, so it is never pushed out of sight.
constexpr std::array<TemplateControl, 8> kMainDialogControls{{
    {kIdDict01Edit, ControlKind::Edit, "", 7, 7, 265, 12, kTopWide},
    {kIdDict01Browse, ControlKind::Button, "...", 276, 7, 16, 12, kTopRight},
    {kIdDict02Browse, ControlKind::Button, "...", 276, 24, 16, 12, kTopRight},
    {kIdDict02Edit, ControlKind::Edit, "", 7, 24, 265, 12, kTopWide},
    {kIdFunctionCombo, ControlKind::ComboBox, "", 7, 41, 256, 241, kTopWide},
    {kIdExecuteButton, ControlKind::Button, "执行", 268, 41, 24, 12, kTopRight},
    {kIdLogBox, ControlKind::LogBox, "", 7, 57, 285, 36, kTopWide | kAnchorBottom},
    {kIdProgressBar, ControlKind::ProgressBar, "", 7, 93, 285, 6, kAnchorLeft | kAnchorRight | kAnchorBottom},
}};

constexpr DialogTemplate kMainDialog{102, "Pemberlux 字符串字典工具", "MS Shell Dlg", 9, 300, 100, kMainDialogControls};

// One axis: a control anchored at both ends grows, at the far end alone
// moves, at the near end alone (or neither) stays.
void Follow(int& position, int& size, bool nearEnd, bool farEnd, int grow) {
  if (farEnd && nearEnd)
    size += grow;
  else if (farEnd)
    position += grow;
}

}  // namespace

const DialogTemplate& MainDialogTemplate() { return kMainDialog; }

Rect FollowResize(const Rect& atLeastSize, Anchors anchors, int growX, int growY) {
  Rect placed = atLeastSize;
  Follow(placed.x, placed.width, anchors & kAnchorLeft, anchors & kAnchorRight, std::max(0, growX));
  Follow(placed.y, placed.height, anchors & kAnchorTop, anchors & kAnchorBottom, std::max(0, growY));
  return placed;
}

}  // namespace px::ui
