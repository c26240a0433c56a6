#pragma once
// Enter and Esc do nothing in the main dialog: they must neither close it
// nor press a button, and the log box never receives a line break from
// the keyboard.

#include <QObject>

class QKeyEvent;
class QWidget;

namespace px::ui {

class EnterEscFilter final : public QObject {
  Q_OBJECT

 public:
  // Filters `root` and every widget below it, also those created later.
  // Separate windows it owns (message boxes, file dialogs, the combo box's
  // pop-up list) keep their own Enter and Esc.
  explicit EnterEscFilter(QWidget& root);

  static bool IsEnterOrEsc(const QKeyEvent& event);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Watch(QObject& object);

  QWidget& root_;
};

}  // namespace px::ui
