#pragma once
// The main dialog: the inputs of a run, the function list, Execute, the log
// box and the progress bar.

#include <QDialog>
#include <QString>
#include <cstdint>
#include <optional>
#include <string_view>

#include "app/dialog_port.h"
#include "app/dialog_template.h"
#include "app/dialog_units.h"
#include "runner/job_context.h"

namespace px::ui {
class DialogServices;
struct FileDialogSpec;
}  // namespace px::ui

class CPX_StringDict_ToolsDlg : public QDialog {
  Q_OBJECT

 public:
  explicit CPX_StringDict_ToolsDlg(px::ui::DialogServices& services, QWidget* parent = nullptr);
  ~CPX_StringDict_ToolsDlg() override;
  CPX_StringDict_ToolsDlg(const CPX_StringDict_ToolsDlg&) = delete;
  CPX_StringDict_ToolsDlg& operator=(const CPX_StringDict_ToolsDlg&) = delete;

  px::RunPort& Port() { return port_; }
  px::ui::DialogServices& Services() { return services_; }
  // From a successful Execute until the run unlocks the Execute button.
  bool IsRunActive() const { return runActive_; }

  // What a run works on. The port calls these on the dialog's thread.
  // The texts are read from the controls first, so they hold what is shown.
  QString Dict01Text();
  QString Dict02Text();
  // The refresh cycle: controls into the fields, the log field changed,
  // fields back into the controls, the last line scrolled into view.
  void LogReplace(const QString& text);
  void LogAppend(const QString& text);
  void ShowProgress(bool visible);
  void SetProgressRange(uint32_t maximum);
  void SetProgressPosition(uint32_t position);
  void SetInputsEnabled(px::InputSet inputs, bool enabled);
  // The Save As dialog of a run, offering a name made from dictionary 01's
  // in the folder last saved to.
  std::optional<QString> ChooseSaveFile(const px::ui::FileDialogSpec& spec);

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
  void OnInitDialog();
  void OnSelectionChange();
  void OnBrowseDict01();
  void OnBrowseDict02();
  void OnExecute();
  // What was remembered from the last session, and what is to be.
  void Restore();
  void Remember();

  // The Open dialog with a filter ("label|pattern||" and "*.ext").
  void BrowseInto(QString& field, const px::FileFilter& filter, std::string_view defaultExtension);
  // The data exchange: all controls into the fields, or all fields into the controls.
  void ReadControls();
  void WriteControls();
  void ScrollLogToEnd();
  // False, after telling the user why, while a run is going.
  bool MayClose();

  px::ui::DialogServices& services_;
  px::ui::DialogUnits units_{0, 0};
  px::ui::DialogControls controls_;
  QString openFolder_;
  QString saveFolder_;
  QString dict01Text_;
  QString logText_;
  QString dict02Text_;
  bool runActive_ = false;
  px::ui::DialogPort port_{*this};
  px::JobContext context_;
};
