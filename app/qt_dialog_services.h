#pragma once
// The real message boxes and file dialogs.

#include "app/dialog_services.h"

class QFileDialog;

namespace px::ui {

class QtDialogServices final : public DialogServices {
 public:
  MessageAnswer ShowMessageBox(QWidget* owner, const QString& caption, QMessageBox::Icon icon, const QString& text,
                               MessageButtons buttons) override;
  std::optional<QString> ChooseOpenFile(QWidget* owner, const FileDialogSpec& spec) override;
  std::optional<QString> ChooseSaveFile(QWidget* owner, const FileDialogSpec& spec) override;
};

// How the real dialogs are set up, apart from showing them, so that the
// set-up can be checked without a user.
void ConfigureMessageBox(QMessageBox& box, const QString& caption, QMessageBox::Icon icon, const QString& text,
                         MessageButtons buttons);
void ConfigureOpenDialog(QFileDialog& dialog, const FileDialogSpec& spec);
void ConfigureSaveDialog(QFileDialog& dialog, const FileDialogSpec& spec);

}  // namespace px::ui
