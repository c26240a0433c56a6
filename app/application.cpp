#include "app/application.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QTimer>
#include <QTranslator>

#include "app/main_dialog.h"
#include "app/qt_dialog_services.h"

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
// saves a picture of itself there once it is shown, and closes.
void ScheduleScreenshot(CPX_StringDict_ToolsDlg& dialog) {
  const QString path = qEnvironmentVariable("PXDICT_SCREENSHOT");
  if (path.isEmpty()) return;
  QTimer::singleShot(0, &dialog, [&dialog, path] {
    const bool saved = dialog.grab().save(path);
    dialog.done(saved ? 0 : 1);
  });
}

}  // namespace

CPX_StringDict_ToolsApp::CPX_StringDict_ToolsApp(int& argc, char** argv) : QApplication(argc, argv) {
  setApplicationName(QStringLiteral("PX_StringDict_Tools"));
  // The key under which the framework would keep settings; the program
  // itself stores none.
  setOrganizationName(QStringLiteral("应用程序向导生成的本地应用程序"));
}

int CPX_StringDict_ToolsApp::InitInstance() {
  InstallChineseQtTexts(*this);
  px::ui::QtDialogServices services;
  CPX_StringDict_ToolsDlg dialog(services);
  ScheduleScreenshot(dialog);
  // The dialog's result is not the program's: closing it is the normal end,
  // except that a failed screenshot is reported.
  const int result = dialog.exec();
  return qEnvironmentVariableIsSet("PXDICT_SCREENSHOT") ? result : 0;
}
