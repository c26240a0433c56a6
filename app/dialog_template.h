#pragma once
// The Qt widgets of dialog template 102 (ui/dialog_layout.h): created from
// it, and placed from it whenever the window's size changes.

#include <QFont>
#include <QSize>
#include <vector>

#include "ui/dialog_layout.h"

class QComboBox;
class QDialog;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QWidget;

namespace px::ui {

class DialogUnits;

// The template's font, "MS Shell Dlg" at 9 points, stands for the system's
// user-interface font; here that is the system font at 9 points, with a
// Chinese font behind it for the glyphs it lacks.
QFont DialogFont();

// The property that carries a control's numeric id; its object name is the
// kind followed by the id ("edit1000", "button1006").
inline constexpr const char* kControlIdProperty = "controlId";

struct DialogControls {
  QLineEdit* dict01Edit = nullptr;
  QPushButton* dict01Browse = nullptr;
  QPushButton* dict02Browse = nullptr;
  QLineEdit* dict02Edit = nullptr;
  QComboBox* functionCombo = nullptr;
  QPushButton* executeButton = nullptr;
  QPlainTextEdit* logBox = nullptr;
  QProgressBar* progressBar = nullptr;

  // Every control beside its template item, for placing them again.
  struct Placed {
    QWidget* widget;
    const TemplateControl* item;
  };
  std::vector<Placed> all;
};

// Creates the controls in template order, which is also the tab order, and
// gives the dialog the template's size as its size and least size. The
// dialog's font must be set first: `units` comes from it.
DialogControls CreateDialogControls(QDialog& dialog, const DialogTemplate& dialogTemplate, const DialogUnits& units);

// Places the controls for a client area of `size`, as the template says each
// follows a window larger than its least size.
void PlaceDialogControls(const DialogControls& controls, const DialogTemplate& dialogTemplate, const DialogUnits& units,
                         QSize size);

}  // namespace px::ui
