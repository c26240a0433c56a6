#pragma once
// Dialog template 102 without any toolkit: every control of the main dialog
// with its id, text, position and size in dialog units, the least size of
// the window, and how each control follows the window when it is enlarged.
// The Qt dialog and the Win32 dialog are both built from it.

#include <span>

namespace px::ui {

enum ControlId : int {
  kIdDict01Edit = 1000,
  kIdDict01Browse = 1001,
  kIdDict02Browse = 1002,
  kIdDict02Edit = 1003,
  kIdFunctionCombo = 1005,
  kIdExecuteButton = 1006,
  kIdLogBox = 1008,
  kIdProgressBar = 1009,
};

enum class ControlKind { Edit, Button, ComboBox, LogBox, ProgressBar };

// The window edges a control keeps its distance to. Left and right both:
// it grows with the width; right alone: it moves with the right edge.
enum Anchor : unsigned {
  kAnchorLeft = 1u << 0,
  kAnchorTop = 1u << 1,
  kAnchorRight = 1u << 2,
  kAnchorBottom = 1u << 3,
};
using Anchors = unsigned;

struct TemplateControl {
  int id;
  ControlKind kind;
  const char* text;  // UTF-8
  int x, y, width, height;
  Anchors anchors;
};

struct DialogTemplate {
  int id;
  const char* caption;   // UTF-8
  const char* fontName;  // "MS Shell Dlg"
  int fontPoints;
  // The client area at its least size: the window may grow past it, never
  // shrink below it.
  int width, height;
  std::span<const TemplateControl> controls;  // in tab order
};

const DialogTemplate& MainDialogTemplate();

// The closed height of the combo box; its template height includes the
// drop-down list, which Windows sizes from the template and Qt from a count.
inline constexpr int kComboFieldHeight = 12;

struct Rect {
  int x, y, width, height;
  friend bool operator==(const Rect&, const Rect&) = default;
};

// Where a control goes when the client area is `growX` wider and `growY`
// taller than at the least size, from where it is at the least size. Any
// unit will do, as long as both are in the same one (pixels, dialog units).
Rect FollowResize(const Rect& atLeastSize, Anchors anchors, int growX, int growY);

}  // namespace px::ui
