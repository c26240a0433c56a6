/*
 * Binds a Qt dialog to a model that holds the decisions. The model gets the dialog as its view and
 * calls back through the private overrides, while Port() hands out that same model as the run
 * port, valid as long as the dialog. A close by the user asks the model first and ends in done().
 */
#pragma once
// The main dialog: the widgets of template 102, which show what the model
// (ui/main_dialog_model.h) says and forward the user's events to it.

#include <QDialog>
#include <QString>

#include "app/dialog_template.h"
#include "app/dialog_units.h"
#include "ui/main_dialog_model.h"
#include "ui/main_dialog_view.h"

namespace px::ui {
class DialogServices;
}  // namespace px::ui

// The view is a private base, so outside code cannot call it through the dialog; the model
// receives it from within the class.
class CPX_StringDict_ToolsDlg : public QDialog, private px::ui::MainDialogView {
  Q_OBJECT

 public:
  explicit CPX_StringDict_ToolsDlg(px::ui::DialogServices& services, QWidget* parent = nullptr);
  ~CPX_StringDict_ToolsDlg() override;
  CPX_StringDict_ToolsDlg(const CPX_StringDict_ToolsDlg&) = delete;
  CPX_StringDict_ToolsDlg& operator=(const CPX_StringDict_ToolsDlg&) = delete;

  px::RunPort& Port() { return model_; }
  bool IsRunActive() const { return model_.RunActive(); }
  // A file given on the command line: it becomes dictionary 01.
  void OpenWithFile(const QString& path);

 public slots:
  void reject() override;
  void done(int result) override;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // The view, over the widgets.
  void RunOnWindowThread(const std::function<void()>& call) override;
  void WakeForProgress() override;
  std::string EditText(px::Input edit) override;
  void SetEditText(px::Input edit, std::string_view text) override;
  void ShowFunction(int index) override;
  void ShowInputs(px::InputSet shown) override;
  void SetCues(std::string_view dict01, std::string_view dict02) override;
  void EnableInputs(px::InputSet inputs, bool enabled) override;
  void ReplaceLog(std::string_view text) override;
  void AppendLog(std::string_view text) override;
  void ShowProgress(bool visible) override;
  void SetProgressRange(uint32_t maximum) override;
  void SetProgressPosition(uint32_t position) override;
  void ShowMessage(std::string_view caption, px::MessageIcon icon, std::string_view text) override;
  bool AskYesNo(std::string_view caption, std::string_view text) override;
  std::optional<std::string> ChooseOpenFile(const px::ui::FileRequest& request) override;
  std::optional<std::string> ChooseSaveFile(const px::ui::FileRequest& request) override;
  px::ui::WindowSize NormalSize() override;
  px::ui::WindowSize ScreenSize() override;
  void Resize(px::ui::WindowSize size) override;

  void ScrollLogToEnd();

  // Not owned, and must outlive the dialog.
  px::ui::DialogServices& services_;
  // With a base of 0 by 0 each length converts to 0 pixels, until the constructor measures the
  // font.
  px::ui::DialogUnits units_{0, 0};
  px::ui::DialogControls controls_;
  // Declared last, so it is destroyed first, while services_ and controls_ still exist. It is also
  // built before the dialog's constructor body runs, when the widget pointers are null, so its own
  // constructor must not touch widgets through the view.
  px::ui::MainDialogModel model_{*this};
};
