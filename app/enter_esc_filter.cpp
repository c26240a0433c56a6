#include "app/enter_esc_filter.h"

#include <QChildEvent>
#include <QKeyEvent>
#include <QWidget>

namespace px::ui {

EnterEscFilter::EnterEscFilter(QWidget& root) : QObject(&root), root_(root) { Watch(root); }

bool EnterEscFilter::IsEnterOrEsc(const QKeyEvent& event) {
  const int key = event.key();
  return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape;
}

void EnterEscFilter::Watch(QObject& object) {
  if (&object == this) return;
  object.installEventFilter(this);
  for (QObject* child : object.children()) Watch(*child);
}

bool EnterEscFilter::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::ChildAdded:
      // The child is still being constructed; whether it is a window of its
      // own is decided when a key arrives.
      Watch(*static_cast<QChildEvent*>(event)->child());
      return false;
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
      const auto* widget = qobject_cast<QWidget*>(watched);
      return widget != nullptr && widget->window() == &root_ && IsEnterOrEsc(*static_cast<QKeyEvent*>(event));
    }
    default:
      return false;
  }
}

}  // namespace px::ui
