#pragma once
// Helpers shared by the GUI tests.

#include <QObject>
#include <QPlainTextEdit>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "app/main_dialog.h"
#include "tests/gui/scripted_services.h"

class CPX_StringDict_ToolsDlg;

namespace px::ui::test {

// A control of the dialog by its object name ("edit1000"); null if missing.
template <typename Widget>
Widget* Control(QWidget& dialog, const char* name) {
  return dialog.findChild<Widget*>(QString::fromLatin1(name));
}

// Clears what the dialog remembers between sessions, so that a dialog
// starts as it does the first time.
void ForgetRemembered();

// The base of the test classes: a shown dialog whose message boxes and
// file dialogs are answered from a script.
class DialogTestBase : public QObject {
 protected:
  void OpenDialog() {
    ForgetRemembered();
    services_ = std::make_unique<ScriptedServices>();
    dialog_ = std::make_unique<CPX_StringDict_ToolsDlg>(*services_);
    dialog_->show();
  }
  void CloseDialog() {
    dialog_.reset();
    services_.reset();
  }
  template <typename Widget>
  Widget* Get(const char* name) {
    Widget* widget = Control<Widget>(*dialog_, name);
    if (widget == nullptr) qFatal("no control %s", name);
    return widget;
  }
  QString LogText() { return Get<QPlainTextEdit>("edit1008")->toPlainText(); }

  std::unique_ptr<ScriptedServices> services_;
  std::unique_ptr<CPX_StringDict_ToolsDlg> dialog_;
};

// Serves the dialog's thread until the run started by Execute has unlocked
// the dialog. The worker waits on this thread, so it must never be joined
// without serving it.
void WaitForRunEnd(CPX_StringDict_ToolsDlg& dialog);

// Runs `work` on a thread of its own, as a worker would, serving the
// dialog's thread until it has finished.
void RunOnWorkerThread(const std::function<void()>& work);

struct DictEntry {
  const char* eng;
  const char* chi;
  const char* remark;
};

// A dictionary file in the text format, texts as given (UTF-8 bytes).
bool WriteDictionaryFile(const QString& path, const std::vector<DictEntry>& entries);

// How many entries a dictionary file holds, by its entry number markers.
int CountEntries(const QByteArray& fileBytes);

// The help text of a catalogue row as the log box shows it.
QString HelpAsShown(int index);

}  // namespace px::ui::test
