#pragma once
// Dialog template 102: every control of the main dialog with its id, text,
// position and size in dialog units, and the code that creates the widgets
// from it.

#include <QFont>
#include <span>

class QComboBox;
class QDialog;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace px::ui {

class DialogUnits;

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

struct TemplateControl {
  int id;
  ControlKind kind;
  const char* text;  // UTF-8
  int x, y, width, height;
};

struct DialogTemplate {
  int id;
  const char* caption;  // UTF-8
  int width, height;
  std::span<const TemplateControl> controls;
};

const DialogTemplate& MainDialogTemplate();

// The template's font, "MS Shell Dlg" at 9 points, stands for the system's
// user-interface font; here that is the system font at 9 points, with a
// Chinese font behind it for the glyphs it lacks.
QFont DialogFont();

// The property that carries a control's numeric id; its object name is the
// kind followed by the id ("edit1000", "button1006").
inline constexpr const char* kControlIdProperty = "controlId";

// The closed height of the combo box; its template height includes the
// drop-down list, which Windows sizes from the template and Qt from a count.
inline constexpr int kComboFieldHeight = 12;

struct DialogControls {
  QLineEdit* dict01Edit = nullptr;
  QPushButton* dict01Browse = nullptr;
  QPushButton* dict02Browse = nullptr;
  QLineEdit* dict02Edit = nullptr;
  QComboBox* functionCombo = nullptr;
  QPushButton* executeButton = nullptr;
  QPlainTextEdit* logBox = nullptr;
  QProgressBar* progressBar = nullptr;
};

// Creates the controls in template order, which is also the tab order, and
// sizes the dialog. The dialog's font must be set first: `units` comes from it.
DialogControls CreateDialogControls(QDialog& dialog, const DialogTemplate& dialogTemplate, const DialogUnits& units);

}  // namespace px::ui
