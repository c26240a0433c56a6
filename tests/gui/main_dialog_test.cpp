// Start-up, function selection, the browse buttons, Enter and Esc, and the
// guards of Execute and closing.

#include "app/main_dialog.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <memory>

#include "catalogue/catalogue.h"
#include "tests/gui/gui_test_support.h"
#include "tests/gui/gui_tests.h"
#include "tests/gui/scripted_services.h"

namespace px::ui::test {

// Builds a shown dialog for every test, works it through its controls and its port, and compares
// what the controls show and what the scripted services recorded. Qt Test finds the private slots
// by name: init and cleanup run around each test function, and around each row of a table, so no
// state passes from one to the next. A slot ending in _data fills the table that the slot of the
// same name reads with QFETCH. Tests that open a file dialog queue its answer first, because the
// services answer the moment they are asked.
class MainDialogTest : public DialogTestBase {
  Q_OBJECT

 private:
  QComboBox* Combo() { return Get<QComboBox>("combo1005"); }

 private slots:
  // The dialog must be shown here: Qt reports a child as not visible while its window is hidden,
  // so the visibility tests depend on it.
  void init() { OpenDialog(); }

  // Qt Test runs this after a failed test too. CloseDialog destroys the dialog before the services
  // that it was constructed with.
  void cleanup() { CloseDialog(); }

  void startUpShowsFunction00() {
    QCOMPARE(dialog_->windowTitle(), QStringLiteral("Pemberlux 字符串字典工具 Ver.39"));
    QVERIFY(!dialog_->windowIcon().isNull());

    const auto catalogue = px::FunctionCatalogue();
    QCOMPARE(Combo()->count(), static_cast<int>(catalogue.size()));
    // Ties combo positions to catalogue indexes, on which the index numbers in the tests below
    // rely. The title's length is passed along, so its bytes need no terminating zero.
    for (const px::DictFunction& row : catalogue)
      QCOMPARE(Combo()->itemText(px::IndexOf(row)), QString::fromUtf8(row.title.data(), qsizetype(row.title.size())));
    QCOMPARE(Combo()->currentIndex(), 0);
    QCOMPARE(LogText(), QStringLiteral("功能号00：整理资源，去前后空格、查重、排序。\n"));

    for (const char* shown : {"edit1000", "button1001", "combo1005", "button1006", "edit1008"})
      QVERIFY2(Get<QWidget>(shown)->isVisible(), shown);
    for (const char* hidden : {"edit1003", "button1002", "progress1009"})
      QVERIFY2(!Get<QWidget>(hidden)->isVisible(), hidden);
    for (const char* input : {"edit1000", "button1001", "combo1005", "button1006"})
      QVERIFY2(Get<QWidget>(input)->isEnabled(), input);
    // Start-up must not open a message box or a file dialog.
    QVERIFY(services_->Calls().empty());
  }

  // The index is the position in the combo box, which departs from the function number further
  // down: function 40 is at 26 and 43 at 32. The two bool columns are the expected visibility of
  // the controls they are named after; a parameter-only function shows the edit without its browse
  // button.
  void selectionShowsTheFunctionsInputs_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("edit1003");
    QTest::addColumn<bool>("button1002");
    QTest::newRow("01 one dictionary") << 1 << false << false;
    QTest::newRow("02 two dictionaries") << 2 << true << true;
    QTest::newRow("12 parameter only") << 12 << true << false;
    QTest::newRow("13 two dictionaries") << 13 << true << true;
    QTest::newRow("22 parameter only") << 22 << true << false;
    QTest::newRow("40 at index 26") << 26 << false << false;
    QTest::newRow("50 at index 27") << 27 << false << false;
    QTest::newRow("51 at index 28") << 28 << false << false;
    QTest::newRow("52 with its reference, at index 29") << 29 << true << true;
    QTest::newRow("43 with its reference, at index 32") << 32 << true << true;
    QTest::newRow("44 with its optional glossary, at index 33") << 33 << true << true;
    QTest::newRow("45 with its memory, at index 34") << 34 << true << true;
  }

  void selectionShowsTheFunctionsInputs() {
    QFETCH(int, index);
    QFETCH(bool, edit1003);
    QFETCH(bool, button1002);
    Combo()->setCurrentIndex(index);
    QCOMPARE(Get<QWidget>("edit1003")->isVisible(), edit1003);
    QCOMPARE(Get<QWidget>("button1002")->isVisible(), button1002);
    QVERIFY(Get<QWidget>("edit1000")->isVisible());
    QVERIFY(Get<QWidget>("button1001")->isVisible());
    QVERIFY(!Get<QWidget>("progress1009")->isVisible());
    QCOMPARE(LogText(), HelpAsShown(index));
    // The comparison above would also pass if both sides held a carriage return, so its absence is
    // tested separately.
    QVERIFY(!LogText().contains(QLatin1Char('\r')));
  }

  void selectingAgainHidesInputsOfTheEarlierFunction() {
    // Function 13 shows both second inputs. Without this step they would be hidden from the start
    // and the test would prove nothing.
    Combo()->setCurrentIndex(13);
    Combo()->setCurrentIndex(0);
    QVERIFY(!Get<QWidget>("edit1003")->isVisible());
    QVERIFY(!Get<QWidget>("button1002")->isVisible());
  }

  void selectionReplacesWhatTheLogHeld() {
    // Fills the log by both port calls first, so that help text merely appended to it would fail
    // the comparison.
    dialog_->Port().LogReplace("资源数量：3\r\n");
    dialog_->Port().LogAppend("保存新的字典资源 完成！\r\n");
    Combo()->setCurrentIndex(3);
    QCOMPARE(LogText(), HelpAsShown(3));
  }

  void noSelectionHidesEveryInput() {
    Combo()->setCurrentIndex(-1);
    for (const char* hidden : {"edit1000", "button1001", "edit1003", "button1002", "progress1009"})
      QVERIFY2(!Get<QWidget>(hidden)->isVisible(), hidden);
    // The handler stops before the log box: it keeps the last help text.
    QCOMPARE(LogText(), HelpAsShown(0));
  }

  void browseCancelledLeavesTheText() {
    Get<QLineEdit>("edit1000")->setText(QStringLiteral("typed.txt"));
    // An empty optional stands for a cancelled file dialog.
    services_->AnswerPath(std::nullopt);
    QTest::mouseClick(Get<QPushButton>("button1001"), Qt::LeftButton);
    QCOMPARE(Get<QLineEdit>("edit1000")->text(), QStringLiteral("typed.txt"));
    // Shows that the click did ask for a file, so the text was kept in spite of the question and
    // not for want of one.
    QCOMPARE(services_->Calls().size(), size_t(1));
  }

  void browseChoosesAFile_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("other");
    QTest::newRow("button 1001") << 0 << "button1001"
                                 << "edit1000"
                                 << "edit1003";
    // Function 13 is selected because button1002 is hidden for function 00.
    QTest::newRow("button 1002") << 13 << "button1002"
                                 << "edit1003"
                                 << "edit1000";
  }

  void browseChoosesAFile() {
    QFETCH(int, index);
    QFETCH(QString, button);
    QFETCH(QString, target);
    QFETCH(QString, other);
    Combo()->setCurrentIndex(index);
    dialog_->findChild<QLineEdit*>(target)->setText(QStringLiteral("typed by hand"));
    // A sentinel in the other edit reveals a path written to the wrong one.
    dialog_->findChild<QLineEdit*>(other)->setText(QStringLiteral("untouched"));
    const QString chosen = QStringLiteral("/data/字典/chs.txt");
    services_->AnswerPath(chosen);
    QTest::mouseClick(dialog_->findChild<QPushButton*>(button), Qt::LeftButton);

    QCOMPARE(dialog_->findChild<QLineEdit*>(target)->text(), chosen);
    QCOMPARE(dialog_->findChild<QLineEdit*>(other)->text(), QStringLiteral("untouched"));
    QCOMPARE(services_->Calls().size(), size_t(1));
    // The reference points into the recorded vector, so it is good only until another call is
    // recorded.
    const RecordedCall& call = services_->Calls().front();
    QCOMPARE(call.kind, RecordedCall::Kind::OpenFile);
    QCOMPARE(call.owner, dialog_.get());
    // Qt takes the patterns from the ASCII parentheses at the end; the full-width ones belong to
    // the label.
    QCOMPARE(call.spec.nameFilter, QStringLiteral("字典文件（*.txt） (*.txt)"));
    QCOMPARE(call.spec.defaultSuffix, QStringLiteral("txt"));
  }

  void browseForAWorkbookUsesTheFunctionsFilter() {
    // Function 43 reads a workbook, so button 1001 offers workbooks.
    Combo()->setCurrentIndex(32);
    services_->AnswerPath(QStringLiteral("/data/译文.xlsx"));
    QTest::mouseClick(Get<QPushButton>("button1001"), Qt::LeftButton);
    QCOMPARE(Get<QLineEdit>("edit1000")->text(), QStringLiteral("/data/译文.xlsx"));
    QCOMPARE(services_->Calls().size(), size_t(1));
    const RecordedCall& call = services_->Calls().front();
    QCOMPARE(call.kind, RecordedCall::Kind::OpenFile);
    // The label separates the patterns with semicolons, but Qt's own list in the ASCII parentheses
    // has spaces.
    QCOMPARE(call.spec.nameFilter, QStringLiteral("Excel文件（*.xls;*.xml;*.xlsx） (*.xls *.xml *.xlsx)"));
    QCOMPARE(call.spec.defaultSuffix, QString());
  }

  void enterAndEscDoNothing_data() {
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("key");
    // Six targets with three keys each give 18 rows, each run on a fresh dialog.
    for (const char* name : {"dialog102", "edit1000", "button1001", "combo1005", "button1006", "edit1008"}) {
      QTest::addRow("Return on %s", name) << name << int(Qt::Key_Return);
      QTest::addRow("Enter on %s", name) << name << int(Qt::Key_Enter);
      QTest::addRow("Esc on %s", name) << name << int(Qt::Key_Escape);
    }
  }

  void enterAndEscDoNothing() {
    QFETCH(QString, focus);
    QFETCH(int, key);
    // findChild searches descendants only, so the dialog's own name has to be handled apart.
    QWidget* target = focus == dialog_->objectName() ? dialog_.get() : dialog_->findChild<QWidget*>(focus);
    QVERIFY(target != nullptr);
    Get<QLineEdit>("edit1000")->setText(QStringLiteral("a.txt"));
    const QString log = LogText();
    // QDialog emits this however it is accepted or rejected, so it catches Esc closing the dialog.
    // The spies must exist before the key is sent.
    QSignalSpy finished(dialog_.get(), &QDialog::finished);
    // In a QDialog, Enter can click a default or auto-default button even when the focus is
    // elsewhere.
    QSignalSpy clicked1001(Get<QPushButton>("button1001"), &QPushButton::clicked);
    QSignalSpy clicked1006(Get<QPushButton>("button1006"), &QPushButton::clicked);
    // The controls never see the key: an edit does not even learn of Enter.
    QSignalSpy returnPressed(Get<QLineEdit>("edit1000"), &QLineEdit::returnPressed);

    QTest::keyClick(target, Qt::Key(key));

    QVERIFY(dialog_->isVisible());
    QCOMPARE(finished.count(), 0);
    QCOMPARE(clicked1001.count(), 0);
    QCOMPARE(clicked1006.count(), 0);
    QCOMPARE(returnPressed.count(), 0);
    QVERIFY(!dialog_->IsRunActive());
    QVERIFY(services_->Calls().empty());
    QCOMPARE(Get<QLineEdit>("edit1000")->text(), QStringLiteral("a.txt"));
    QCOMPARE(LogText(), log);
    QCOMPARE(Combo()->currentIndex(), 0);
  }

  void otherKeysStillReachTheControls() {
    // The same way of sending keys does press a button with Space, so the
    // test above would see a button pressed by Enter.
    services_->AnswerPath(std::nullopt);
    QTest::keyClick(Get<QPushButton>("button1001"), Qt::Key_Space);
    QCOMPARE(services_->Calls().size(), size_t(1));
    QTest::keyClicks(Get<QLineEdit>("edit1000"), QStringLiteral("abc"));
    QCOMPARE(Get<QLineEdit>("edit1000")->text(), QStringLiteral("abc"));
  }

  void executeWithoutSelectionFails() {
    Combo()->setCurrentIndex(-1);
    // No answer is queued: the empty script falls back to a default one, so the message box
    // returns at once.
    QTest::mouseClick(Get<QPushButton>("button1006"), Qt::LeftButton);
    QVERIFY(!dialog_->IsRunActive());
    QCOMPARE(services_->Calls().size(), size_t(1));
    const RecordedCall& call = services_->Calls().front();
    QCOMPARE(call.kind, RecordedCall::Kind::Message);
    QCOMPARE(call.caption, QStringLiteral("错误"));
    QCOMPARE(call.icon, QMessageBox::Critical);
    QCOMPARE(call.text, QStringLiteral("功能函数执行失败！"));
    QCOMPARE(call.buttons, MessageButtons::Ok);
    // Execute stays usable after the failure, so a function can be selected and tried.
    QVERIFY(Get<QWidget>("button1006")->isEnabled());
  }

  void closingBetweenRunsEndsTheDialog() {
    QSignalSpy finished(dialog_.get(), &QDialog::finished);
    QVERIFY(dialog_->close());
    QVERIFY(!dialog_->isVisible());
    // Exactly one signal: closing must not end the dialog twice.
    QCOMPARE(finished.count(), 1);
    QVERIFY(services_->Calls().empty());
  }
};

// Needs the QApplication that main has created, since the tests build widgets. qExec returns the
// number of failed tests, which main reduces to failed or not.
int RunMainDialogTest(int argc, char** argv) {
  MainDialogTest test;
  return QTest::qExec(&test, argc, argv);
}

}  // namespace px::ui::test

#include "main_dialog_test.moc"
