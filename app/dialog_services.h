#pragma once
// Message boxes and file dialogs, behind an interface: the dialog and its
// port ask through it, the application installs the real Qt dialogs, and
// tests install a script that answers at once.

#include <QMessageBox>
#include <QString>
#include <optional>

class QWidget;

namespace px::ui {

enum class MessageButtons { Ok, YesNo };
enum class MessageAnswer { Ok, Yes, No };

struct FileDialogSpec {
  QString nameFilter;     // Qt syntax: "label (*.txt)"
  QString defaultSuffix;  // "txt"; appended when the user typed no suffix
  QString directory;      // where the dialog opens; empty: Qt's choice
  QString fileName;       // the name offered; empty: none
};

class DialogServices {
 public:
  virtual ~DialogServices() = default;

  // A modal message box owned by `owner`.
  virtual MessageAnswer ShowMessageBox(QWidget* owner, const QString& caption, QMessageBox::Icon icon,
                                       const QString& text, MessageButtons buttons) = 0;
  // The full path of the chosen file, or nothing when cancelled.
  virtual std::optional<QString> ChooseOpenFile(QWidget* owner, const FileDialogSpec& spec) = 0;
  virtual std::optional<QString> ChooseSaveFile(QWidget* owner, const FileDialogSpec& spec) = 0;
};

}  // namespace px::ui
