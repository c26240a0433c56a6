#include "app/application.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QTimer>
#include <QTranslator>

#include "app/main_dialog.h"
#include "app/qt_dialog_services.h"
#include "ui/remembered.h"

namespace {

// The interface is Chinese throughout, so Qt's own texts (the buttons of
// message boxes, the file dialogs) should be too.
void InstallChineseQtTexts(QApplication& app) {
  auto* translator = new QTranslator(&app);
  if (translator->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QApplication::installTranslator(translator);
}

// For documentation: with PXDICT_SCREENSHOT set to a file name, the dialog
// saves a picture of itself there once it is shown, and closes; with
// PXDICT_SCREENSHOT_SIZE ("900x480") at that size rather than its own.
void ScheduleScreenshot(CPX_StringDict_ToolsDlg& dialog) {
  const QString path = qEnvironmentVariable("PXDICT_SCREENSHOT");
  if (path.isEmpty()) return;
  const QStringList size = qEnvironmentVariable("PXDICT_SCREENSHOT_SIZE").split(QLatin1Char('x'));
  if (size.size() == 2) dialog.resize(size[0].toInt(), size[1].toInt());
  QTimer::singleShot(0, &dialog, [&dialog, path] {
    const bool saved = dialog.grab().save(path);
    dialog.done(saved ? 0 : 1);
  });
}

}  // namespace

CPX_StringDict_ToolsApp::CPX_StringDict_ToolsApp(int& argc, char** argv) : QApplication(argc, argv) {
  setApplicationName(QString::fromUtf8(px::ui::kSettingsApplication));
  // The framework's key, under which the dialog keeps what it remembers.
  setOrganizationName(QString::fromUtf8(px::ui::kSettingsOrganization));
}

int CPX_StringDict_ToolsApp::InitInstance() {
  InstallChineseQtTexts(*this);
  px::ui::QtDialogServices services;
  CPX_StringDict_ToolsDlg dialog(services);
  // A file given on the command line (a file manager's "open with") is the
  // dictionary to work on.
  const QStringList arguments = QCoreApplication::arguments();
  if (arguments.size() > 1 && !arguments.at(1).isEmpty()) dialog.OpenWithFile(arguments.at(1));
  ScheduleScreenshot(dialog);
  // The dialog's result is not the program's: closing it is the normal end,
  // except that a failed screenshot is reported.
  const int result = dialog.exec();
  return qEnvironmentVariableIsSet("PXDICT_SCREENSHOT") ? result : 0;
}
