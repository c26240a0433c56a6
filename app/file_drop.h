#pragma once
// A file dropped on an edit replaces its text with the file's full path,
// as choosing it with the browse button would; Qt would otherwise insert
// the file's URL at the caret.

#include <QObject>

class QLineEdit;

namespace px::ui {

class FileDropFilter final : public QObject {
  Q_OBJECT

 public:
  // Installed on `edit` and owned by it.
  explicit FileDropFilter(QLineEdit& edit);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QLineEdit& edit_;
};

}  // namespace px::ui
