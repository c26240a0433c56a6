// The dialog beyond its template: it grows, shows cues, remembers, offers
// an output name and takes dropped files.

#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QTest>
#include <QUrl>

#include "app/dialog_services.h"
#include "app/dialog_units.h"
#include "app/main_dialog.h"
#include "catalogue/catalogue.h"
#include "tests/gui/gui_test_support.h"
#include "tests/gui/gui_tests.h"
#include "tests/gui/scripted_services.h"
#include "ui/remembered.h"

namespace px::ui::test {

// Exercises the main dialog after it opens: how controls follow the window size, which cues the
// edits show, what a later dialog restores, which output name is offered, and how dropped files, a
// start file and a long log are handled. The tests share the dialog that init opens, and cleanup
// closes it and clears the remembered settings so that one test does not shape the next. Answers
// to file dialogs are queued in the scripted services before the action that asks for them, and
// the recorded calls are checked afterwards. A test with a matching _data slot runs once per row.
class DialogGuidanceTest : public DialogTestBase {
  Q_OBJECT

 private:
  QComboBox* Combo() { return Get<QComboBox>("combo1005"); }
  QLineEdit* Edit(const char* name) { return Get<QLineEdit>(name); }

  // Drags `data` over `target` and drops it there, as the window system would.
  static bool Drop(QWidget& target, QMimeData& data) {
    const QPoint at = target.rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&target, &enter);
    // A widget that turns down the drag is never sent the drop, so a refusal at either stage comes
    // back as false. The enter event has to come first, because that is where a widget says
    // whether it wants the data.
    if (!enter.isAccepted()) return false;
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&target, &drop);
    return drop.isAccepted();
  }

 private slots:
  void init() { OpenDialog(); }
  // Forgetting comes after closing. A dialog's state is on record by the time it has closed, which
  // the restore test relies on, so clearing the settings first could leave values behind for the
  // next test.
  void cleanup() {
    CloseDialog();
    ForgetRemembered();
  }

  void theTemplateIsTheLeastSizeAndTheWindowMaximises() {
    // The least size is given in dialog units, 300 by 100, and turned into pixels with the
    // dialog's own font. Another font or screen therefore gives other pixel numbers, and the test
    // must not hard-code them.
    const DialogUnits units(dialog_->font());
    const QSize least(units.X(300), units.Y(100));
    QCOMPARE(dialog_->size(), least);
    QCOMPARE(dialog_->minimumSize(), least);
    QVERIFY(dialog_->maximumWidth() > least.width() && dialog_->maximumHeight() > least.height());
    QVERIFY(dialog_->windowFlags() & Qt::WindowMaximizeButtonHint);
    // Half the least size lies under the minimum in both directions, so the window has to stay at
    // the minimum instead of shrinking.
    dialog_->resize(least / 2);
    QCOMPARE(dialog_->size(), least);
  }

  // How far each control moves (x, y) and grows (width, height) for each
  // pixel the window grows in width and in height.
  void controlsFollowTheWindow_data() {
    // The rectangles are not places on the screen but four factors each. A default QRect() has x,
    // y, width and height 0, so it says that the control does not react to growth in that
    // direction.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("perWidth");
    QTest::addColumn<QRect>("perHeight");
    QTest::newRow("edit 1000 grows") << "edit1000" << QRect(0, 0, 1, 0) << QRect();
    QTest::newRow("edit 1003 grows") << "edit1003" << QRect(0, 0, 1, 0) << QRect();
    QTest::newRow("combo box grows") << "combo1005" << QRect(0, 0, 1, 0) << QRect();
    QTest::newRow("button 1001 at the right") << "button1001" << QRect(1, 0, 0, 0) << QRect();
    QTest::newRow("button 1002 at the right") << "button1002" << QRect(1, 0, 0, 0) << QRect();
    QTest::newRow("Execute at the right") << "button1006" << QRect(1, 0, 0, 0) << QRect();
    QTest::newRow("log box grows both ways") << "edit1008" << QRect(0, 0, 1, 0) << QRect(0, 0, 0, 1);
    // With the growth used below, 173 wide and 219 high, this row expects the bar to get 173
    // pixels wider and to move down 219, with its left edge and height unchanged.
    QTest::newRow("progress bar under it, its height kept") << "progress1009" << QRect(0, 0, 1, 0) << QRect(0, 1, 0, 0);
  }

  void controlsFollowTheWindow() {
    QFETCH(QString, name);
    QFETCH(QRect, perWidth);
    QFETCH(QRect, perHeight);
    auto* control = dialog_->findChild<QWidget*>(name);
    QVERIFY(control != nullptr);
    const QRect before = control->geometry();
    // The two amounts differ so that a control following the wrong axis gives a wrong number
    // instead of passing by chance.
    const int growX = 173;
    const int growY = 219;
    dialog_->resize(dialog_->size() + QSize(growX, growY));
    // The geometry is read straight after the resize, with no wait in between, so the controls
    // have to be placed while the resize itself is handled.
    const QRect after = control->geometry();
    QCOMPARE(after.x() - before.x(), perWidth.x() * growX + perHeight.x() * growY);
    QCOMPARE(after.y() - before.y(), perWidth.y() * growX + perHeight.y() * growY);
    // Both directions are added up, as the window grows in both at once. For the log box the width
    // is 1 * 173 + 0 * 219 = 173, and on the next line the height is 0 * 173 + 1 * 219 = 219.
    QCOMPARE(after.width() - before.width(), perWidth.width() * growX + perHeight.width() * growY);
    QCOMPARE(after.height() - before.height(), perWidth.height() * growX + perHeight.height() * growY);
    // Nothing leaves the window.
    QVERIFY(dialog_->rect().contains(after));
  }

  void cuesFollowTheFunction_data() {
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("cue1000");
    QTest::addColumn<QString>("cue1003");
    // An empty cue is checked too: under function 00 edit 1003 must show no hint at all.
    QTest::newRow("00") << "00"
                        << "字典01文件"
                        << "";
    QTest::newRow("04") << "04"
                        << "字典01文件"
                        << "字典02文件";
    QTest::newRow("05") << "05"
                        << "字典01文件"
                        << "自定义字符，如 | 或它的十六进制编码 7C";
    QTest::newRow("13") << "13"
                        << "字典01文件"
                        << "关键字字典";
    QTest::newRow("22") << "22"
                        << "字典01文件"
                        << "字节数";
    QTest::newRow("25") << "25"
                        << "字典01文件"
                        << "ENG、CHI或Remark00";
    QTest::newRow("43") << "43"
                        << "Excel文件（*.xls;*.xml;*.xlsx）"
                        << "字典02文件（可不填）";
  }

  void cuesFollowTheFunction() {
    QFETCH(QString, number);
    QFETCH(QString, cue1000);
    QFETCH(QString, cue1003);
    // The row names a function by its number and the catalogue supplies the index, so the test
    // does not depend on the order of the combo box. The lookup result is dereferenced unchecked,
    // so a row must use a number that the catalogue holds.
    Combo()->setCurrentIndex(IndexOf(*FindFunctionByNumber(number.toStdString())));
    QCOMPARE(Edit("edit1000")->placeholderText(), cue1000);
    QCOMPARE(Edit("edit1003")->placeholderText(), cue1003);
  }

  void aNewDialogRestoresWhatTheLastOneHad() {
    // The folder of an Open dialog is remembered from the file chosen in it.
    services_->AnswerPath(QStringLiteral("/data/open/a.txt"));
    QTest::mouseClick(Get<QPushButton>("button1001"), Qt::LeftButton);
    Combo()->setCurrentIndex(IndexOf(*FindFunctionByNumber("04")));
    // Set after the click on the browse button, so this text is what the dialog holds when it
    // closes. Its folder differs from both /data/open and /data/save, which lets the checks at the
    // end tell the three folders apart.
    Edit("edit1000")->setText(QStringLiteral("/data/词典/items.txt"));
    Edit("edit1003")->setText(QStringLiteral("/data/词典/memory.txt"));
    services_->AnswerPath(QStringLiteral("/data/save/items.04.txt"));
    QVERIFY(dialog_->Port().ChooseSavePath(px::kTxtSaveDialog).has_value());
    // Larger than the least size, so a dialog that merely opened at its default size would fail
    // the comparison below.
    const QSize size = dialog_->size() + QSize(120, 80);
    dialog_->resize(size);
    QVERIFY(dialog_->close());

    // Not through OpenDialog, which forgets.
    auto services = std::make_unique<ScriptedServices>();
    // The services are declared before the dialog that refers to them, so they are destroyed after
    // it.
    CPX_StringDict_ToolsDlg again(*services);
    auto* combo = Control<QComboBox>(again, "combo1005");
    QCOMPARE(combo->currentIndex(), IndexOf(*FindFunctionByNumber("04")));
    QCOMPARE(Control<QLineEdit>(again, "edit1000")->text(), QStringLiteral("/data/词典/items.txt"));
    QCOMPARE(Control<QLineEdit>(again, "edit1003")->text(), QStringLiteral("/data/词典/memory.txt"));
    QCOMPARE(again.size(), size);

    // An empty answer stands for a cancelled dialog. These two calls are made only to record which
    // folder each dialog was opened in.
    services->AnswerPath(std::nullopt);
    QTest::mouseClick(Control<QPushButton>(again, "button1001"), Qt::LeftButton);
    services->AnswerPath(std::nullopt);
    again.Port().ChooseSavePath(px::kTxtSaveDialog);
    QCOMPARE(services->Calls().size(), size_t{2});
    QCOMPARE(services->Calls()[0].spec.directory, QDir::toNativeSeparators(QStringLiteral("/data/open")));
    // The remembered save folder wins over the folder of dictionary 01, which here is /data/词典.
    QCOMPARE(services->Calls()[1].spec.directory, QDir::toNativeSeparators(QStringLiteral("/data/save")));
  }

  void aRememberedSizeIsBoundedByTheScreen() {
    // A settings file written by hand, or on a far larger screen: shown at
    // that size the dialog would take gigabytes to draw itself.
    CloseDialog();
    {
      // The inner block ends the life of this object before the next dialog is built, and its
      // destructor writes pending changes out. The first dialog is closed beforehand so that it
      // cannot store its own size over these values.
      QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QString::fromUtf8(kSettingsOrganization),
                         QString::fromUtf8(kSettingsApplication));
      settings.setValue(QLatin1String(remembered_key::kWidth), 40000);
      settings.setValue(QLatin1String(remembered_key::kHeight), 40000);
    }
    auto services = std::make_unique<ScriptedServices>();
    CPX_StringDict_ToolsDlg big(*services);
    const QSize screen = big.screen()->availableGeometry().size();
    // Guards the check below: on a screen of 40000 pixels or more the size would not need to be
    // cut.
    QVERIFY(screen.width() < 40000 && screen.height() < 40000);
    // The minimum still counts on a screen smaller than the dialog, hence the larger of the two in
    // each direction.
    QCOMPARE(big.size(), screen.expandedTo(big.minimumSize()));
  }

  void theSaveDialogOffersANameBesideDictionary01() {
    Combo()->setCurrentIndex(IndexOf(*FindFunctionByNumber("40")));
    Edit("edit1000")->setText(QStringLiteral("/data/game/items.utf8.txt"));
    services_->AnswerPath(std::nullopt);
    dialog_->Port().ChooseSavePath(px::kTxtSaveDialog);
    const FileDialogSpec& offered = services_->Calls().back().spec;
    // Only the last suffix is cut off, so items.utf8.txt leaves items.utf8, and the function
    // number and its file type follow. The type comes out as xls for function 40 although the
    // request is the one for txt.
    QCOMPARE(offered.fileName, QStringLiteral("items.utf8.40.xls"));
    QCOMPARE(offered.directory, QDir::toNativeSeparators(QStringLiteral("/data/game")));
  }

  void aDroppedFileFillsTheEdit_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("edit 1000") << "edit1000";
    QTest::newRow("edit 1003") << "edit1003";
  }

  void aDroppedFileFillsTheEdit() {
    QFETCH(QString, name);
    Combo()->setCurrentIndex(IndexOf(*FindFunctionByNumber("04")));
    QLineEdit* edit = Edit(name.toLatin1().constData());
    // Text already in the edit shows whether the drop replaces it or is merely inserted into it.
    edit->setText(QStringLiteral("typed by hand"));
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QStringLiteral("/data/拖放/items.txt"))});
    QVERIFY(Drop(*edit, data));
    QCOMPARE(edit->text(), QDir::toNativeSeparators(QStringLiteral("/data/拖放/items.txt")));
    // A locked edit takes nothing.
    edit->setEnabled(false);
    data.setUrls({QUrl::fromLocalFile(QStringLiteral("/data/other.txt"))});
    QVERIFY(!Drop(*edit, data));
    QCOMPARE(edit->text(), QDir::toNativeSeparators(QStringLiteral("/data/拖放/items.txt")));
  }

  void aFileGivenAtStartBecomesDictionary01() {
    // A bare name is resolved against the current directory, so the edit ends up with an absolute
    // path in native separators.
    dialog_->OpenWithFile(QStringLiteral("items.txt"));
    QCOMPARE(Edit("edit1000")->text(), QDir::toNativeSeparators(QDir::current().absoluteFilePath("items.txt")));
  }

  void theLogBoxKeepsTheWholeRunAndShowsItsEnd() {
    // A run's count line replaces the help text; the rest is appended.
    dialog_->Port().LogReplace("");
    QString expected;
    for (int i = 0; i < 500; ++i) {
      // The number is padded with zeros to eight digits: i = 3 gives 00024000 and the last line, i
      // = 499, gives 03992000.
      const QString line = QStringLiteral("已经处理了%1条资源！").arg(i * 8000, 8, 10, QLatin1Char('0'));
      dialog_->Port().LogAppend(line.toStdString() + "\r\n");
      // Lines go in with CR LF and are expected back with a plain line feed, the form in which the
      // text box hands out its text.
      expected += line + QLatin1Char('\n');
    }
    QCOMPARE(LogText(), expected);
    const QScrollBar* bar = Get<QPlainTextEdit>("edit1008")->verticalScrollBar();
    // Without this, a log short enough to fit would pass the next check with both values at 0.
    QVERIFY(bar->maximum() > 0);
    QCOMPARE(bar->value(), bar->maximum());
  }
};

int RunDialogGuidanceTest(int argc, char** argv) {
  DialogGuidanceTest test;
  // The result is 0 when all tests pass and otherwise reflects the number of failures, so the
  // caller can use it as an exit code.
  return QTest::qExec(&test, argc, argv);
}

}  // namespace px::ui::test

#include "dialog_guidance_test.moc"
