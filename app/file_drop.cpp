/*
 * Sees an edit's drag and drop events before the edit does and takes over those that carry a local
 * file. Returning true ends the event here; returning false hands it on to Qt's own handling, as
 * for dragged text.
 */
#include "app/file_drop.h"

#include <QDir>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QUrl>
#include <optional>

namespace px::ui {
namespace {

// The first local file among what is dragged.
std::optional<QString> DroppedPath(const QMimeData* data) {
  if (data == nullptr || !data->hasUrls()) return std::nullopt;
  for (const QUrl& url : data->urls())
    if (url.isLocalFile() && !url.toLocalFile().isEmpty()) return QDir::toNativeSeparators(url.toLocalFile());
  return std::nullopt;
}

}  // namespace

FileDropFilter::FileDropFilter(QLineEdit& edit) : QObject(&edit), edit_(edit) {
  edit.setAcceptDrops(true);
  edit.installEventFilter(this);
}

bool FileDropFilter::eventFilter(QObject* watched, QEvent* event) {
  if (watched != &edit_) return false;
  switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
      // The enter and move events both derive from QDropEvent, so one cast serves both.
      auto* drag = static_cast<QDropEvent*>(event);
      if (!DroppedPath(drag->mimeData())) return false;  // text drops as Qt does them
      if (!edit_.isEnabled() || edit_.isReadOnly()) return false;
      // Qt delivers a drop only where the drag was accepted before it.
      drag->acceptProposedAction();
      return true;
    }
    case QEvent::Drop: {
      auto* drop = static_cast<QDropEvent*>(event);
      const std::optional<QString> path = DroppedPath(drop->mimeData());
      if (!path || !edit_.isEnabled()) return false;
      edit_.setText(*path);
      drop->acceptProposedAction();
      return true;
    }
    default:
      return false;
  }
}

}  // namespace px::ui
