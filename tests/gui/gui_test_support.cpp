/*
 * Gives the GUI tests their dictionary files and the waits that keep the dialog's thread serving
 * events. Both waits sleep until an event arrives and only then look at their condition again, so
 * whatever ends a wait must also bring an event to this thread. The file writer and CountEntries
 * rely on the same entry marker and must change together.
 */
#include "tests/gui/gui_test_support.h"

#include <QCoreApplication>
#include <QFile>
#include <QMetaObject>
#include <QSettings>
#include <atomic>
#include <thread>

#include "app/main_dialog.h"
#include "catalogue/catalogue.h"
#include "ui/remembered.h"

namespace px::ui::test {

void ForgetRemembered() {
  QSettings(QSettings::NativeFormat, QSettings::UserScope, QString::fromUtf8(kSettingsOrganization),
            QString::fromUtf8(kSettingsApplication))
      .clear();
}

void WaitForRunEnd(CPX_StringDict_ToolsDlg& dialog) {
  while (dialog.IsRunActive()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void RunOnWorkerThread(const std::function<void()>& work) {
  std::atomic<bool> done{false};
  std::thread worker([&] {
    work();
    // Set before the event is posted; the other way round the loop could wake, see false and sleep
    // again.
    done = true;
    // Wakes the loop below, which may be waiting for an event.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [] {}, Qt::QueuedConnection);
  });
  while (!done) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  worker.join();
}

bool WriteDictionaryFile(const QString& path, const std::vector<DictEntry>& entries) {
  QByteArray bytes;
  int number = 0;
  for (const DictEntry& entry : entries) {
    // Numbers start at 0 and are padded to eight digits, so the third entry is 00000002.
    bytes += "\r\nkqmrt_res_No." + QByteArray::number(number++).rightJustified(8, '0') + "\r\n";
    bytes += QByteArray("kqmrt_res_ENG_Start\r\n") + entry.eng + "\r\nkqmrt_res_ENG_End\r\n";
    bytes += QByteArray("kqmrt_res_CHI_Start\r\n") + entry.chi + "\r\nkqmrt_res_CHI_End\r\n";
    bytes += QByteArray("kqmrt_res_Remark00_Start\r\n") + entry.remark + "\r\nkqmrt_res_Remark00_End\r\n";
  }
  QFile file(path);
  // A short write counts as failure too.
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

int CountEntries(const QByteArray& fileBytes) { return static_cast<int>(fileBytes.count("kqmrt_res_No.")); }

QString HelpAsShown(int index) {
  const std::string_view help = px::FunctionCatalogue()[static_cast<size_t>(index)].help;
  QString text = QString::fromUtf8(help.data(), static_cast<qsizetype>(help.size()));
  return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

}  // namespace px::ui::test
