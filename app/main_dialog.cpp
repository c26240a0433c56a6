#include "app/main_dialog.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <algorithm>
#include <limits>

#include "app/dialog_services.h"
#include "app/enter_esc_filter.h"
#include "app/file_drop.h"
#include "app/file_filter.h"
#include "app/remembered_settings.h"
#include "app/ui_text.h"
#include "catalogue/catalogue.h"
#include "catalogue/execute.h"
#include "runner/run_texts.h"
#include "ui/cues.h"
#include "ui/dialog_texts.h"
#include "ui/remembered.h"
#include "ui/suggested_name.h"

namespace {

constexpr const char* kIconResource = ":/icons/pxdict.png";

int ToProgressValue(uint32_t value) {
  return static_cast<int>(std::min<uint32_t>(value, static_cast<uint32_t>(std::numeric_limits<int>::max())));
}

void SetTextIfChanged(QLineEdit& edit, const QString& text) {
  // Rewriting an unchanged text would move the caret of an edit that the
  // user may be typing in while a run refreshes the log.
  if (edit.text() != text) edit.setText(text);
}

// The selected row, or nullptr when nothing is selected.
const px::DictFunction* SelectedRow(const QComboBox& combo) {
  const int index = combo.currentIndex();
  const auto catalogue = px::FunctionCatalogue();
  if (index < 0 || index >= static_cast<int>(catalogue.size())) return nullptr;
  return &catalogue[static_cast<size_t>(index)];
}

QString FolderOfFile(const QString& path) { return QDir::toNativeSeparators(QFileInfo(path).absolutePath()); }

}  // namespace

CPX_StringDict_ToolsDlg::CPX_StringDict_ToolsDlg(px::ui::DialogServices& services, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint),
      services_(services) {
  const px::ui::DialogTemplate& dialogTemplate = px::ui::MainDialogTemplate();
  setObjectName(QStringLiteral("dialog%1").arg(dialogTemplate.id));
  setFont(px::ui::DialogFont());
  setWindowTitle(QString::fromUtf8(dialogTemplate.caption));
  units_ = px::ui::DialogUnits(font());
  controls_ = px::ui::CreateDialogControls(*this, dialogTemplate, units_);
  new px::ui::EnterEscFilter(*this);                  // owned by the dialog
  new px::ui::FileDropFilter(*controls_.dict01Edit);  // owned by the edits
  new px::ui::FileDropFilter(*controls_.dict02Edit);

  connect(controls_.dict01Browse, &QPushButton::clicked, this, &CPX_StringDict_ToolsDlg::OnBrowseDict01);
  connect(controls_.dict02Browse, &QPushButton::clicked, this, &CPX_StringDict_ToolsDlg::OnBrowseDict02);
  connect(controls_.executeButton, &QPushButton::clicked, this, &CPX_StringDict_ToolsDlg::OnExecute);
  OnInitDialog();
  Restore();
}

CPX_StringDict_ToolsDlg::~CPX_StringDict_ToolsDlg() {
  // A run that is still going waits on this thread for its answers; serve
  // them until it unlocks, so that the join below cannot wait forever.
  while (runActive_) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  px::WaitForWorker(context_);
}

void CPX_StringDict_ToolsDlg::OnInitDialog() {
  setWindowIcon(QIcon(QString::fromLatin1(kIconResource)));
  setWindowTitle(QString::fromStdString(px::ui::WindowTitle()));
  context_.port = &port_;

  QComboBox& combo = *controls_.functionCombo;
  for (const px::DictFunction& row : px::FunctionCatalogue())
    combo.insertItem(px::IndexOf(row), px::ui::ToDisplayText(row.title));
  connect(&combo, &QComboBox::currentIndexChanged, this, &CPX_StringDict_ToolsDlg::OnSelectionChange);
  combo.setCurrentIndex(0);
  OnSelectionChange();
  controls_.dict01Edit->setFocus();
}

void CPX_StringDict_ToolsDlg::OnSelectionChange() {
  controls_.dict01Edit->hide();
  controls_.dict02Edit->hide();
  controls_.dict01Browse->hide();
  controls_.dict02Browse->hide();
  controls_.progressBar->hide();

  const px::DictFunction* selected = SelectedRow(*controls_.functionCombo);
  if (selected == nullptr) return;
  const px::DictFunction& row = *selected;

  controls_.dict01Edit->setPlaceholderText(px::ui::ToDisplayText(px::ui::Dict01Cue(row)));
  controls_.dict02Edit->setPlaceholderText(px::ui::ToDisplayText(px::ui::Dict02Cue(row)));
  if (row.inputsShown & px::kDict01Edit) controls_.dict01Edit->show();
  if (row.inputsShown & px::kDict01Browse) controls_.dict01Browse->show();
  if (row.inputsShown & px::kDict02Edit) controls_.dict02Edit->show();
  if (row.inputsShown & px::kDict02Browse) controls_.dict02Browse->show();
  // Straight into the control: the log field catches up at the next refresh.
  controls_.logBox->setPlainText(px::ui::ToDisplayText(row.help));
}

void CPX_StringDict_ToolsDlg::OnBrowseDict01() {
  // A function that reads something other than a dictionary names its own
  // filter; there is then no single extension to add.
  const px::DictFunction* row = SelectedRow(*controls_.functionCombo);
  if (row != nullptr && !row->dict01Filter.label.empty()) {
    BrowseInto(dict01Text_, row->dict01Filter, {});
    return;
  }
  BrowseInto(dict01Text_, px::kTxtSaveDialog.filter, px::kTxtSaveDialog.defaultExtension);
}

void CPX_StringDict_ToolsDlg::OnBrowseDict02() {
  BrowseInto(dict02Text_, px::kTxtSaveDialog.filter, px::kTxtSaveDialog.defaultExtension);
}

void CPX_StringDict_ToolsDlg::BrowseInto(QString& field, const px::FileFilter& filter,
                                         std::string_view defaultExtension) {
  const px::ui::FileDialogSpec spec{
      px::ui::ToQtNameFilter(filter), px::ui::ToDefaultSuffix(defaultExtension), openFolder_, {}};
  const std::optional<QString> path = services_.ChooseOpenFile(this, spec);
  if (!path) return;
  openFolder_ = FolderOfFile(*path);
  ReadControls();
  field = *path;
  WriteControls();
}

void CPX_StringDict_ToolsDlg::OnExecute() {
  // A second click queued before the run's lock arrived must not start
  // another run: Execute would join a worker that waits on this thread.
  if (runActive_) return;
  if (!px::Execute(context_, controls_.functionCombo->currentIndex())) {
    services_.ShowMessageBox(this, QString::fromUtf8(px::ui::kExecuteFailedCaption), QMessageBox::Critical,
                             QString::fromUtf8(px::kExecuteFailedText), px::ui::MessageButtons::Ok);
    return;
  }
  runActive_ = true;
}

void CPX_StringDict_ToolsDlg::ReadControls() {
  dict01Text_ = controls_.dict01Edit->text();
  logText_ = controls_.logBox->toPlainText();
  dict02Text_ = controls_.dict02Edit->text();
}

void CPX_StringDict_ToolsDlg::WriteControls() {
  SetTextIfChanged(*controls_.dict01Edit, dict01Text_);
  if (controls_.logBox->toPlainText() != logText_) controls_.logBox->setPlainText(logText_);
  SetTextIfChanged(*controls_.dict02Edit, dict02Text_);
}

QString CPX_StringDict_ToolsDlg::Dict01Text() {
  ReadControls();
  return dict01Text_;
}

QString CPX_StringDict_ToolsDlg::Dict02Text() {
  ReadControls();
  return dict02Text_;
}

void CPX_StringDict_ToolsDlg::LogReplace(const QString& text) {
  ReadControls();
  logText_ = text;
  WriteControls();
  ScrollLogToEnd();
}

void CPX_StringDict_ToolsDlg::LogAppend(const QString& text) {
  ReadControls();
  logText_ += text;
  WriteControls();
  ScrollLogToEnd();
}

void CPX_StringDict_ToolsDlg::ScrollLogToEnd() {
  QPlainTextEdit& log = *controls_.logBox;
  log.moveCursor(QTextCursor::End);
  log.verticalScrollBar()->setValue(log.verticalScrollBar()->maximum());
}

void CPX_StringDict_ToolsDlg::ShowProgress(bool visible) { controls_.progressBar->setVisible(visible); }

void CPX_StringDict_ToolsDlg::SetProgressRange(uint32_t maximum) {
  // Qt draws a range of 0 to 0 as "busy"; an empty range shows an empty bar.
  controls_.progressBar->setRange(0, std::max(1, ToProgressValue(maximum)));
}

void CPX_StringDict_ToolsDlg::SetProgressPosition(uint32_t position) {
  // Out-of-range positions are clamped, as the runs expect when they set
  // the count after a shorter last window; Qt would ignore them.
  QProgressBar& bar = *controls_.progressBar;
  bar.setValue(std::clamp(ToProgressValue(position), bar.minimum(), bar.maximum()));
}

void CPX_StringDict_ToolsDlg::SetInputsEnabled(px::InputSet inputs, bool enabled) {
  if (inputs & px::kDict01Edit) controls_.dict01Edit->setEnabled(enabled);
  if (inputs & px::kDict01Browse) controls_.dict01Browse->setEnabled(enabled);
  if (inputs & px::kDict02Edit) controls_.dict02Edit->setEnabled(enabled);
  if (inputs & px::kDict02Browse) controls_.dict02Browse->setEnabled(enabled);
  if (inputs & px::kFunctionCombo) controls_.functionCombo->setEnabled(enabled);
  if (inputs & px::kExecuteButton) controls_.executeButton->setEnabled(enabled);
  // Unlocking the Execute button is a run's last call to the dialog.
  if (enabled && (inputs & px::kExecuteButton)) runActive_ = false;
}

bool CPX_StringDict_ToolsDlg::MayClose() {
  if (!runActive_) return true;
  services_.ShowMessageBox(this, QString::fromUtf8(px::ui::kRunningOnCloseCaption), QMessageBox::Warning,
                           QString::fromUtf8(px::ui::kRunningOnCloseText), px::ui::MessageButtons::Ok);
  return false;
}

void CPX_StringDict_ToolsDlg::reject() {
  // Only the close box comes here (Esc is consumed before it can).
  if (MayClose()) QDialog::reject();
}

void CPX_StringDict_ToolsDlg::done(int result) {
  // Every way the dialog closes comes here once it may close.
  Remember();
  QDialog::done(result);
}

void CPX_StringDict_ToolsDlg::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  px::ui::PlaceDialogControls(controls_, px::ui::MainDialogTemplate(), units_, event->size());
}

std::optional<QString> CPX_StringDict_ToolsDlg::ChooseSaveFile(const px::ui::FileDialogSpec& spec) {
  px::ui::FileDialogSpec offered = spec;
  const QString dict01 = controls_.dict01Edit->text();
  if (const px::DictFunction* row = SelectedRow(*controls_.functionCombo))
    offered.fileName = QString::fromStdString(px::ui::SuggestedOutputName(px::ui::ToUtf8(dict01), *row));
  offered.directory = !saveFolder_.isEmpty() || dict01.isEmpty() ? saveFolder_ : FolderOfFile(dict01);
  std::optional<QString> path = services_.ChooseSaveFile(this, offered);
  if (path) saveFolder_ = FolderOfFile(*path);
  return path;
}

void CPX_StringDict_ToolsDlg::OpenWithFile(const QString& path) {
  controls_.dict01Edit->setText(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()));
}

void CPX_StringDict_ToolsDlg::Restore() {
  const px::ui::Remembered remembered = px::ui::LoadRemembered();
  controls_.functionCombo->setCurrentIndex(px::ui::RememberedIndex(remembered));
  controls_.dict01Edit->setText(QString::fromStdString(remembered.dict01));
  controls_.dict02Edit->setText(QString::fromStdString(remembered.dict02));
  openFolder_ = QString::fromStdString(remembered.openFolder);
  saveFolder_ = QString::fromStdString(remembered.saveFolder);
  if (remembered.width > 0 && remembered.height > 0)
    resize(QSize(remembered.width, remembered.height).expandedTo(minimumSize()));
}

void CPX_StringDict_ToolsDlg::Remember() {
  px::ui::Remembered remembered;
  if (const px::DictFunction* row = SelectedRow(*controls_.functionCombo)) remembered.function = row->number;
  remembered.dict01 = px::ui::ToUtf8(controls_.dict01Edit->text());
  remembered.dict02 = px::ui::ToUtf8(controls_.dict02Edit->text());
  remembered.openFolder = px::ui::ToUtf8(openFolder_);
  remembered.saveFolder = px::ui::ToUtf8(saveFolder_);
  // A maximised window comes back at the size it had before.
  const QSize size = isMaximized() ? normalGeometry().size() : this->size();
  remembered.width = size.width();
  remembered.height = size.height();
  px::ui::SaveRemembered(remembered);
}

void CPX_StringDict_ToolsDlg::keyPressEvent(QKeyEvent* event) {
  if (px::ui::EnterEscFilter::IsEnterOrEsc(*event)) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

void CPX_StringDict_ToolsDlg::closeEvent(QCloseEvent* event) {
  if (!MayClose()) {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}
