/*
 * Builds Qt message boxes and file dialogs on the stack, runs them modally and turns the outcome
 * into an answer or an optional path. The Open and Save As paths differ in title and accept mode,
 * then share one set-up and one run step. The set-up functions show nothing, so each must finish
 * before exec is called.
 */
#include "app/qt_dialog_services.h"

#include <QFileDialog>

namespace px::ui {
namespace {

void ConfigureFileDialog(QFileDialog& dialog, const FileDialogSpec& spec) {
  dialog.setNameFilter(spec.nameFilter);
  dialog.setDefaultSuffix(spec.defaultSuffix);
  // An empty folder or name leaves Qt's own choice in place. The folder is set first because the
  // name may be relative to it.
  if (!spec.directory.isEmpty()) dialog.setDirectory(spec.directory);
  if (!spec.fileName.isEmpty()) dialog.selectFile(spec.fileName);
  // A name typed by hand may name a file that does not exist yet, as in
  // the Windows dialogs.
  dialog.setFileMode(QFileDialog::AnyFile);
  // Asking before replacing a file is the default; make sure it stays on.
  dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
}

std::optional<QString> RunFileDialog(QFileDialog& dialog) {
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  const QStringList files = dialog.selectedFiles();
  // Cancelling and an empty selection both give nullopt, so a caller has one case to test. A
  // returned path is absolute and uses the platform's separators.
  if (files.isEmpty() || files.front().isEmpty()) return std::nullopt;
  return QDir::toNativeSeparators(QFileInfo(files.front()).absoluteFilePath());
}

}  // namespace

void ConfigureMessageBox(QMessageBox& box, const QString& caption, QMessageBox::Icon icon, const QString& text,
                         MessageButtons buttons) {
  box.setWindowTitle(caption);
  box.setIcon(icon);
  // Plain text shows characters such as < and & as they are, where Qt might otherwise take them
  // for markup.
  box.setTextFormat(Qt::PlainText);
  box.setText(text);
  if (buttons == MessageButtons::YesNo) {
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    box.setDefaultButton(QMessageBox::Yes);
  } else {
    box.setStandardButtons(QMessageBox::Ok);
    box.setDefaultButton(QMessageBox::Ok);
  }
}

void ConfigureOpenDialog(QFileDialog& dialog, const FileDialogSpec& spec) {
  dialog.setWindowTitle(QStringLiteral("打开"));
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  ConfigureFileDialog(dialog, spec);
}

void ConfigureSaveDialog(QFileDialog& dialog, const FileDialogSpec& spec) {
  dialog.setWindowTitle(QStringLiteral("另存为"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  ConfigureFileDialog(dialog, spec);
}

MessageAnswer QtDialogServices::ShowMessageBox(QWidget* owner, const QString& caption, QMessageBox::Icon icon,
                                               const QString& text, MessageButtons buttons) {
  QMessageBox box(owner);
  ConfigureMessageBox(box, caption, icon, text, buttons);
  const int result = box.exec();
  if (buttons == MessageButtons::Ok) return MessageAnswer::Ok;
  // Only the Yes button counts as consent; any other way of ending a Yes/No box gives No.
  return result == QMessageBox::Yes ? MessageAnswer::Yes : MessageAnswer::No;
}

std::optional<QString> QtDialogServices::ChooseOpenFile(QWidget* owner, const FileDialogSpec& spec) {
  QFileDialog dialog(owner);
  ConfigureOpenDialog(dialog, spec);
  return RunFileDialog(dialog);
}

std::optional<QString> QtDialogServices::ChooseSaveFile(QWidget* owner, const FileDialogSpec& spec) {
  QFileDialog dialog(owner);
  ConfigureSaveDialog(dialog, spec);
  return RunFileDialog(dialog);
}

}  // namespace px::ui
