/*
 * Builds the dialog's widgets from the template and lays them out again when the window changes
 * size. Creation walks the template once, makes each widget a child of the dialog and records it
 * beside its item. Placement walks that record and starts each time from the item's own rectangle,
 * not from where the widget stands now, so rounding does not build up over many resizes. Both
 * steps go through ControlRect and must be given the same units, or the controls would jump at the
 * first resize.
 */
#include "app/dialog_template.h"

#include <QComboBox>
#include <QDialog>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <algorithm>

#include "app/dialog_units.h"

namespace px::ui {
namespace {

QString ObjectName(const char* kind, int id) { return QStringLiteral("%1%2").arg(QLatin1String(kind)).arg(id); }

QLineEdit* MakeEdit(QDialog& dialog, const TemplateControl& item) {
  auto* edit = new QLineEdit(QString::fromUtf8(item.text), &dialog);
  edit->setObjectName(ObjectName("edit", item.id));
  return edit;
}

QPushButton* MakeButton(QDialog& dialog, const TemplateControl& item) {
  auto* button = new QPushButton(QString::fromUtf8(item.text), &dialog);
  button->setObjectName(ObjectName("button", item.id));
  // Enter never presses a button in this dialog, so no button is a default.
  button->setAutoDefault(false);
  button->setDefault(false);
  return button;
}

QComboBox* MakeComboBox(QDialog& dialog, const TemplateControl& item, const DialogUnits& units) {
  auto* combo = new QComboBox(&dialog);
  combo->setObjectName(ObjectName("combo", item.id));
  combo->setEditable(false);
  // The list keeps its scroll bar even when every title fits.
  combo->setView(new QListView(combo));
  // The policy belongs to the view, so it is set after setView has put the new list in place.
  combo->view()->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // The item's height covers the field and the open list together, so the list gets what remains
  // after the field. A list of 120 pixels with rows of 16 shows 120 / 16 = 7 titles; the lower
  // bounds keep the divisor off zero and at least one row visible.
  const int listHeight = units.Y(item.height - kComboFieldHeight);
  const int rowHeight = std::max(1, QFontMetrics(dialog.font()).height());
  combo->setMaxVisibleItems(std::max(1, listHeight / rowHeight));
  return combo;
}

QPlainTextEdit* MakeLogBox(QDialog& dialog, const TemplateControl& item) {
  auto* log = new QPlainTextEdit(&dialog);
  log->setObjectName(ObjectName("edit", item.id));
  log->setReadOnly(true);
  log->setFrameShape(QFrame::NoFrame);
  log->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  log->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  log->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // A read-only box is still a tab stop, and Tab leaves it.
  log->setFocusPolicy(Qt::StrongFocus);
  log->setTabChangesFocus(true);
  // A read-only box sits on the dialog's own face, not on an edit's white.
  QPalette palette = log->palette();
  palette.setColor(QPalette::Base, palette.color(QPalette::Window));
  log->setPalette(palette);
  return log;
}

QProgressBar* MakeProgressBar(QDialog& dialog, const TemplateControl& item) {
  auto* bar = new QProgressBar(&dialog);
  bar->setObjectName(ObjectName("progress", item.id));
  bar->setTextVisible(false);
  bar->setRange(0, 100);
  bar->setValue(0);
  return bar;
}

// At the least size.
QRect ControlRect(const TemplateControl& item, const DialogUnits& units) {
  // For a combo box only the closed field counts here; the item's full height would include its
  // open list.
  const int height = item.kind == ControlKind::ComboBox ? kComboFieldHeight : item.height;
  return units.ToPixels(item.x, item.y, item.width, height);
}

QSize LeastSize(const DialogTemplate& dialogTemplate, const DialogUnits& units) {
  return QSize(units.X(dialogTemplate.width), units.Y(dialogTemplate.height));
}

}  // namespace

QFont DialogFont() {
  QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  font.setPointSize(9);
  QStringList families = font.families();
  // An empty list would otherwise receive only the Chinese font, making it the main font instead
  // of the fallback.
  if (families.isEmpty()) families << font.family();
  families << QStringLiteral("Noto Sans CJK SC");
  font.setFamilies(families);
  return font;
}

// The result points into `dialogTemplate`, so the template must outlive it.
DialogControls CreateDialogControls(QDialog& dialog, const DialogTemplate& dialogTemplate, const DialogUnits& units) {
  DialogControls controls;
  for (const TemplateControl& item : dialogTemplate.controls) {
    // Each kind needs a case that sets this, because the lines after the switch use it unchecked.
    QWidget* widget = nullptr;
    switch (item.kind) {
      case ControlKind::Edit: {
        // An edit with an id other than kIdDict01Edit goes to dict02Edit, so a third edit in the
        // template would take over that pointer.
        QLineEdit* edit = MakeEdit(dialog, item);
        (item.id == kIdDict01Edit ? controls.dict01Edit : controls.dict02Edit) = edit;
        widget = edit;
        break;
      }
      case ControlKind::Button: {
        QPushButton* button = MakeButton(dialog, item);
        if (item.id == kIdDict01Browse) controls.dict01Browse = button;
        if (item.id == kIdDict02Browse) controls.dict02Browse = button;
        if (item.id == kIdExecuteButton) controls.executeButton = button;
        widget = button;
        break;
      }
      case ControlKind::ComboBox:
        widget = controls.functionCombo = MakeComboBox(dialog, item, units);
        break;
      case ControlKind::LogBox:
        widget = controls.logBox = MakeLogBox(dialog, item);
        break;
      case ControlKind::ProgressBar:
        widget = controls.progressBar = MakeProgressBar(dialog, item);
        break;
    }
    widget->setProperty(kControlIdProperty, item.id);
    widget->setGeometry(ControlRect(item, units));
    controls.all.push_back({widget, &item});
  }
  // The template gives the client area; the frame is the window manager's.
  dialog.setMinimumSize(LeastSize(dialogTemplate, units));
  dialog.resize(dialog.minimumSize());
  return controls;
}

void PlaceDialogControls(const DialogControls& controls, const DialogTemplate& dialogTemplate, const DialogUnits& units,
                         QSize size) {
  // With a least size of 400 by 300 and a window of 500 by 340, `grow` is 100 by 40; at the least
  // size it is zero.
  const QSize grow = size - LeastSize(dialogTemplate, units);
  for (const DialogControls::Placed& placed : controls.all) {
    const QRect at = ControlRect(*placed.item, units);
    const Rect moved =
        FollowResize({at.x(), at.y(), at.width(), at.height()}, placed.item->anchors, grow.width(), grow.height());
    placed.widget->setGeometry(moved.x, moved.y, moved.width, moved.height);
  }
}

}  // namespace px::ui
