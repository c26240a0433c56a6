/*
 * Carries out the view interface on Qt widgets and hands clicks, selections and close requests to
 * model_. The model answers through the view methods, which set texts, visibility, enabled state
 * and progress. These touch widgets directly and so belong on the window's thread; a worker gets
 * there through RunOnWindowThread, which waits, or WakeForProgress, which does not. A close by the
 * user must pass MayClose, then reaches done(), which saves the settings.
 */
#include "app/main_dialog.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMetaObject>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollBar>
#include <QSignalBlocker>
#include <algorithm>
#include <limits>

#include "app/dialog_services.h"
#include "app/enter_esc_filter.h"
#include "app/file_drop.h"
#include "app/file_filter.h"
#include "app/remembered_settings.h"
#include "app/ui_text.h"
#include "catalogue/catalogue.h"
#include "ui/dialog_texts.h"

namespace {

constexpr const char* kIconResource = ":/icons/pxdict.png";

// Stops at the largest int: 3,000,000,000 becomes 2,147,483,647, where a plain cast would go
// negative.
int ToProgressValue(uint32_t value) {
  return static_cast<int>(std::min<uint32_t>(value, static_cast<uint32_t>(std::numeric_limits<int>::max())));
}

QMessageBox::Icon ToQtIcon(px::MessageIcon icon) {
  switch (icon) {
    case px::MessageIcon::Stop:
      return QMessageBox::Critical;
    case px::MessageIcon::Question:
      return QMessageBox::Question;
    case px::MessageIcon::Warning:
      return QMessageBox::Warning;
    case px::MessageIcon::Information:
      return QMessageBox::Information;
  }
  return QMessageBox::NoIcon;
}

px::ui::FileDialogSpec ToQtSpec(const px::ui::FileRequest& request) {
  return {px::ui::ToQtNameFilter(request.filter), px::ui::ToDefaultSuffix(request.defaultExtension),
          QDir::toNativeSeparators(QString::fromStdString(request.folder)), QString::fromStdString(request.fileName)};
}

std::optional<std::string> ToUtf8(const std::optional<QString>& path) {
  if (!path) return std::nullopt;
  // Without px::ui:: the QString would convert to an optional and this function would call itself
  // without end.
  return px::ui::ToUtf8(*path);
}

}  // namespace

CPX_StringDict_ToolsDlg::CPX_StringDict_ToolsDlg(px::ui::DialogServices& services, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint),
      services_(services) {
  const px::ui::DialogTemplate& dialogTemplate = px::ui::MainDialogTemplate();
  setObjectName(QStringLiteral("dialog%1").arg(dialogTemplate.id));
  setFont(px::ui::DialogFont());
  setWindowIcon(QIcon(QString::fromLatin1(kIconResource)));
  setWindowTitle(QString::fromStdString(px::ui::WindowTitle()));
  units_ = px::ui::DialogUnits(font());
  controls_ = px::ui::CreateDialogControls(*this, dialogTemplate, units_);
  new px::ui::EnterEscFilter(*this);                  // owned by the dialog
  new px::ui::FileDropFilter(*controls_.dict01Edit);  // owned by the edits
  new px::ui::FileDropFilter(*controls_.dict02Edit);

  QComboBox& combo = *controls_.functionCombo;
  for (const px::DictFunction& row : px::FunctionCatalogue())
    combo.insertItem(px::IndexOf(row), px::ui::ToDisplayText(row.title));
  // Connected only after the rows are in: the first insertion into an empty combo box moves its
  // index from -1 to 0, which would otherwise reach the model as a choice. Titles are inserted at
  // their catalogue index, so the row number can be passed on as the function.
  connect(&combo, &QComboBox::currentIndexChanged, this, [this](int index) { model_.SelectFunction(index); });
  connect(controls_.dict01Browse, &QPushButton::clicked, this, [this] { model_.Browse(px::kDict01Edit); });
  connect(controls_.dict02Browse, &QPushButton::clicked, this, [this] { model_.Browse(px::kDict02Edit); });
  connect(controls_.executeButton, &QPushButton::clicked, this, [this] { model_.Execute(); });
  // Started once widgets and connections exist, so that whatever the model calls on the view finds
  // them.
  model_.Start(px::ui::LoadRemembered());
  controls_.dict01Edit->setFocus();
}

// The body runs while the dialog and its members are still whole, so calls queued by
// RunOnWindowThread can still be delivered to this object.
CPX_StringDict_ToolsDlg::~CPX_StringDict_ToolsDlg() {
  // A run that is still going waits on this thread for its answers; serve
  // them until it unlocks, so that the model's join cannot wait forever.
  while (model_.RunActive()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// A relative path is resolved against the working directory at once: "words.txt" in /data becomes
// "/data/words.txt". Nothing notifies the model; it reads the edit through EditText.
void CPX_StringDict_ToolsDlg::OpenWithFile(const QString& path) {
  controls_.dict01Edit->setText(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()));
}

void CPX_StringDict_ToolsDlg::reject() {
  // Only the close box comes here (Esc is consumed before it can).
  if (model_.MayClose()) QDialog::reject();
}

// Saving comes before QDialog::done hides the window, so the model can still ask the view about
// its final state.
void CPX_StringDict_ToolsDlg::done(int result) {
  // Every way the dialog closes comes here once it may close.
  px::ui::SaveRemembered(model_.ToRemember());
  QDialog::done(result);
}

// QDialog itself rejects on Esc and clicks the default button on Enter; accepting the event here
// prevents both should a key get past the filter.
void CPX_StringDict_ToolsDlg::keyPressEvent(QKeyEvent* event) {
  if (px::ui::EnterEscFilter::IsEnterOrEsc(*event)) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

void CPX_StringDict_ToolsDlg::closeEvent(QCloseEvent* event) {
  if (!model_.MayClose()) {
    event->ignore();
    return;
  }
  // For a visible dialog the base class calls the virtual reject(), so a permitted close asks
  // MayClose twice before it reaches done().
  QDialog::closeEvent(event);
}

void CPX_StringDict_ToolsDlg::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  px::ui::PlaceDialogControls(controls_, px::ui::MainDialogTemplate(), units_, event->size());
}

// Blocks the caller until the window's event loop has run the call, which is why capturing it by
// reference holds. The caller must be on another thread; from the window's own it would wait for
// itself.
void CPX_StringDict_ToolsDlg::RunOnWindowThread(const std::function<void()>& call) {
  QMetaObject::invokeMethod(
      this, [&call] { call(); }, Qt::BlockingQueuedConnection);
}

// Returns at once, and the delivery runs on a later turn of the event loop. With this as context,
// Qt drops it if the dialog is destroyed first.
void CPX_StringDict_ToolsDlg::WakeForProgress() {
  QMetaObject::invokeMethod(
      this, [this] { model_.DeliverProgress(); }, Qt::QueuedConnection);
}

std::string CPX_StringDict_ToolsDlg::EditText(px::Input edit) {
  return px::ui::ToUtf8((edit == px::kDict02Edit ? controls_.dict02Edit : controls_.dict01Edit)->text());
}

void CPX_StringDict_ToolsDlg::SetEditText(px::Input edit, std::string_view text) {
  (edit == px::kDict02Edit ? controls_.dict02Edit : controls_.dict01Edit)
      ->setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

// Blocking the signal keeps a change made by the model from coming back to it through
// SelectFunction.
void CPX_StringDict_ToolsDlg::ShowFunction(int index) {
  const QSignalBlocker quiet(controls_.functionCombo);
  controls_.functionCombo->setCurrentIndex(index);
}

// The set is the complete state: an input missing from it is hidden, whereas EnableInputs leaves
// inputs it is not given as they were.
void CPX_StringDict_ToolsDlg::ShowInputs(px::InputSet shown) {
  controls_.dict01Edit->setVisible(shown & px::kDict01Edit);
  controls_.dict01Browse->setVisible(shown & px::kDict01Browse);
  controls_.dict02Edit->setVisible(shown & px::kDict02Edit);
  controls_.dict02Browse->setVisible(shown & px::kDict02Browse);
}

void CPX_StringDict_ToolsDlg::SetCues(std::string_view dict01, std::string_view dict02) {
  controls_.dict01Edit->setPlaceholderText(px::ui::ToDisplayText(dict01));
  controls_.dict02Edit->setPlaceholderText(px::ui::ToDisplayText(dict02));
}

void CPX_StringDict_ToolsDlg::EnableInputs(px::InputSet inputs, bool enabled) {
  if (inputs & px::kDict01Edit) controls_.dict01Edit->setEnabled(enabled);
  if (inputs & px::kDict01Browse) controls_.dict01Browse->setEnabled(enabled);
  if (inputs & px::kDict02Edit) controls_.dict02Edit->setEnabled(enabled);
  if (inputs & px::kDict02Browse) controls_.dict02Browse->setEnabled(enabled);
  if (inputs & px::kFunctionCombo) controls_.functionCombo->setEnabled(enabled);
  if (inputs & px::kExecuteButton) controls_.executeButton->setEnabled(enabled);
}

void CPX_StringDict_ToolsDlg::ReplaceLog(std::string_view text) {
  controls_.logBox->setPlainText(px::ui::ToDisplayText(text));
  ScrollLogToEnd();
}

void CPX_StringDict_ToolsDlg::AppendLog(std::string_view text) {
  // insertPlainText works at the caret and replaces a selection, so the caret goes to the end
  // first in case the user clicked in the log. No line break is added: "ab" then "cd" reads
  // "abcd".
  controls_.logBox->moveCursor(QTextCursor::End);
  controls_.logBox->insertPlainText(px::ui::ToDisplayText(text));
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
  // Qt ignores a position outside the range.
  QProgressBar& bar = *controls_.progressBar;
  // The range must be set first: position 500 under a range ending at 100 is stored as 100, and
  // widening the range later does not bring 500 back.
  bar.setValue(std::clamp(ToProgressValue(position), bar.minimum(), bar.maximum()));
}

void CPX_StringDict_ToolsDlg::ShowMessage(std::string_view caption, px::MessageIcon icon, std::string_view text) {
  services_.ShowMessageBox(this, px::ui::ToDisplayText(caption), ToQtIcon(icon), px::ui::ToDisplayText(text),
                           px::ui::MessageButtons::Ok);
}

bool CPX_StringDict_ToolsDlg::AskYesNo(std::string_view caption, std::string_view text) {
  return services_.ShowMessageBox(this, px::ui::ToDisplayText(caption), QMessageBox::Question,
                                  px::ui::ToDisplayText(text),
                                  px::ui::MessageButtons::YesNo) == px::ui::MessageAnswer::Yes;
}

std::optional<std::string> CPX_StringDict_ToolsDlg::ChooseOpenFile(const px::ui::FileRequest& request) {
  return ToUtf8(services_.ChooseOpenFile(this, ToQtSpec(request)));
}

std::optional<std::string> CPX_StringDict_ToolsDlg::ChooseSaveFile(const px::ui::FileRequest& request) {
  return ToUtf8(services_.ChooseSaveFile(this, ToQtSpec(request)));
}

// Written this->size() because inside its own initialiser the plain name already means the local
// variable.
px::ui::WindowSize CPX_StringDict_ToolsDlg::NormalSize() {
  // A maximised window comes back at the size it had before.
  const QSize size = isMaximized() ? normalGeometry().size() : this->size();
  return {size.width(), size.height()};
}

// Measures the screen the window is on, less the space reserved by panels and task bars.
px::ui::WindowSize CPX_StringDict_ToolsDlg::ScreenSize() {
  const QScreen* shown = screen();
  if (shown == nullptr) return {};
  const QSize available = shown->availableGeometry().size();
  return {available.width(), available.height()};
}

void CPX_StringDict_ToolsDlg::Resize(px::ui::WindowSize size) {
  // Width and height are raised separately: 500 x 700 with a minimum of 600 x 400 gives 600 x 700.
  resize(QSize(size.width, size.height).expandedTo(minimumSize()));
}
