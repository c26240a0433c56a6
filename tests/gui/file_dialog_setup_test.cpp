// The conversion of the core's file types to Qt's, and how the real message
// boxes and file dialogs are set up (checked without showing them).

#include <QFileDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "app/file_filter.h"
#include "app/qt_dialog_services.h"
#include "tests/gui/gui_tests.h"

namespace px::ui::test {

// Checks two layers that turn the core's requests into Qt dialogs. The conversion functions map a
// label with patterns to a Qt name filter and an extension to a default suffix. The configure
// functions then apply such values to a real QFileDialog or QMessageBox, whose properties are read
// back without the dialog being shown. No main dialog or scripted service is needed, so the tests
// share no state.
class FileDialogSetupTest : public QObject {
  Q_OBJECT

 private slots:
  void nameFilters_data() {
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("patterns");
    QTest::addColumn<QString>("qt");
    QTest::newRow("dictionary") << "字典文件（*.txt）"
                                << "*.txt"
                                << "字典文件（*.txt） (*.txt)";
    // The core separates patterns with semicolons and Qt with spaces, so *.xls;*.xml becomes *.xls
    // *.xml inside the brackets.
    QTest::newRow("two patterns") << "表格"
                                  << "*.xls;*.xml"
                                  << "表格 (*.xls *.xml)";
  }

  void nameFilters() {
    QFETCH(QString, label);
    QFETCH(QString, patterns);
    QFETCH(QString, qt);
    const std::string labelText = label.toStdString();
    const std::string patternText = patterns.toStdString();
    QCOMPARE(ToQtNameFilter(px::FileFilter{labelText, patternText}), qt);
  }

  void defaultSuffixes_data() {
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("*.txt") << "*.txt"
                           << "txt";
    QTest::newRow("*.xls") << "*.xls"
                           << "xls";
    QTest::newRow("*.dat") << "*.dat"
                           << "dat";
    // The star is optional: .txt and *.txt give the same suffix.
    QTest::newRow(".txt") << ".txt"
                          << "txt";
    // A wildcard extension names no suffix, so the result must be empty; otherwise the dialog
    // would add a star to a name typed without one.
    QTest::newRow("any") << "*.*"
                         << "";
    QTest::newRow("none") << ""
                          << "";
  }

  void defaultSuffixes() {
    QFETCH(QString, extension);
    QFETCH(QString, suffix);
    QCOMPARE(ToDefaultSuffix(extension.toStdString()), suffix);
  }

  void saveDialogAsksBeforeReplacingAndOffersTheName() {
    // A real folder, since the dialog is pointed at it and asked for its directory afterwards.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QFileDialog dialog;
    // The fields are, in order, the name filter, the default suffix, the starting folder and the
    // offered file name.
    ConfigureSaveDialog(dialog, {QStringLiteral("字典文件（*.txt） (*.txt)"), QStringLiteral("txt"), folder.path(),
                                 QStringLiteral("items.04.txt")});
    QCOMPARE(dialog.directory().absolutePath(), QDir(folder.path()).absolutePath());
    // The offered name is given without a folder and comes back as an absolute path, joined to the
    // starting folder.
    QCOMPARE(dialog.selectedFiles(), QStringList{QDir(folder.path()).absoluteFilePath(QStringLiteral("items.04.txt"))});
    QCOMPARE(dialog.acceptMode(), QFileDialog::AcceptSave);
    // With this option off, Qt itself asks before an existing file is replaced.
    QVERIFY(!dialog.testOption(QFileDialog::DontConfirmOverwrite));
    QCOMPARE(dialog.defaultSuffix(), QStringLiteral("txt"));
    QCOMPARE(dialog.nameFilters(), QStringList{QStringLiteral("字典文件（*.txt） (*.txt)")});
    // AnyFile lets the user name a file that does not exist yet, which saving needs.
    QCOMPARE(dialog.fileMode(), QFileDialog::AnyFile);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("另存为"));
  }

  void openDialogTakesTheDictionaryFilter() {
    QFileDialog dialog;
    // The folder and the file name are left empty, as nothing has to be proposed for opening.
    ConfigureOpenDialog(dialog, {QStringLiteral("字典文件（*.txt） (*.txt)"), QStringLiteral("txt"), {}, {}});
    QCOMPARE(dialog.acceptMode(), QFileDialog::AcceptOpen);
    QCOMPARE(dialog.defaultSuffix(), QStringLiteral("txt"));
    QCOMPARE(dialog.nameFilters(), QStringList{QStringLiteral("字典文件（*.txt） (*.txt)")});
    QCOMPARE(dialog.windowTitle(), QStringLiteral("打开"));
  }

  void messageBoxes_data() {
    QTest::addColumn<int>("buttons");
    QTest::addColumn<int>("icon");
    QTest::addColumn<int>("standardButtons");
    // Enum values are stored as int, which Qt Test handles without a metatype declaration, and are
    // cast back where the box is configured.
    QTest::newRow("ok") << int(MessageButtons::Ok) << int(QMessageBox::Information) << int(QMessageBox::Ok);
    QTest::newRow("yes no") << int(MessageButtons::YesNo) << int(QMessageBox::Question)
                            << int(QMessageBox::Yes | QMessageBox::No);
  }

  void messageBoxes() {
    QFETCH(int, buttons);
    QFETCH(int, icon);
    QFETCH(int, standardButtons);
    QMessageBox box;
    ConfigureMessageBox(box, QStringLiteral("问题"), QMessageBox::Icon(icon), QStringLiteral("继续？\n\n是"),
                        MessageButtons(buttons));
    QCOMPARE(box.windowTitle(), QStringLiteral("问题"));
    QCOMPARE(int(box.icon()), icon);
    QCOMPARE(box.text(), QStringLiteral("继续？\n\n是"));
    // Plain text is set explicitly. By default Qt guesses the format, and a message containing
    // something like a tag could be rendered as rich text.
    QCOMPARE(box.textFormat(), Qt::PlainText);
    QCOMPARE(int(box.standardButtons()), standardButtons);
  }
};

int RunFileDialogSetupTest(int argc, char** argv) {
  FileDialogSetupTest test;
  return QTest::qExec(&test, argc, argv);
}

}  // namespace px::ui::test

#include "file_dialog_setup_test.moc"
