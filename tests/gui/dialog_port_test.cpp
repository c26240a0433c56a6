// The dialog's port: calls from a worker thread reach the dialog and wait
// for its answer, calls on the dialog's thread run directly, and progress
// positions arrive in order without a wait per call.

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <memory>

#include <QTemporaryDir>

#include "app/main_dialog.h"
#include "runner/job.h"
#include "tests/gui/gui_test_support.h"
#include "tests/gui/gui_tests.h"
#include "tests/gui/scripted_services.h"

// Drives the dialog through its RunPort, mostly from a worker thread as a run does, and checks
// what arrives in the controls and in the recorded message and file dialog calls. A call that
// needs an answer blocks the worker until the dialog's thread has served it, so scripted answers
// must be queued before the worker starts. Progress positions do not wait, and the tests pin down
// how they are ordered against the calls that do. Results are written to locals captured by
// reference and read once the worker helper has returned.
Q_DECLARE_METATYPE(px::MessageIcon)

namespace px::ui::test {

// Each test gets a dialog of its own from init, so log text, progress range and enabled controls
// start fresh. The tests need RunOnWorkerThread to return only after its function has finished,
// since they read the captured locals right away.
class DialogPortTest : public DialogTestBase {
  Q_OBJECT

 private:
  px::RunPort& Port() { return dialog_->Port(); }

 private slots:
  void init() { OpenDialog(); }

  void cleanup() { CloseDialog(); }

  void workerReadsTheEditsAsShown() {
    // Text outside ASCII shows that the port hands out UTF-8, which is what fromStdString decodes.
    Get<QLineEdit>("edit1000")->setText(QStringLiteral("/字典/甲.txt"));
    Get<QLineEdit>("edit1003")->setText(QStringLiteral("|"));
    std::string dict01;
    std::string dict02;
    RunOnWorkerThread([&] {
      dict01 = Port().Dict01Text();
      dict02 = Port().Dict02Text();
    });
    QCOMPARE(QString::fromStdString(dict01), QStringLiteral("/字典/甲.txt"));
    QCOMPARE(dict02, std::string("|"));
  }

  void workerLogLinesReplaceAndAppend() {
    RunOnWorkerThread([&] {
      // The replacement removes the help text shown since opening, so the expected log holds just
      // these two lines. CR LF from the port becomes a plain line feed in the box.
      Port().LogReplace("资源数量：2\r\n");
      Port().LogAppend("开始 做查重、排序 工作 ……\r\n");
    });
    QCOMPARE(LogText(), QStringLiteral("资源数量：2\n开始 做查重、排序 工作 ……\n"));
  }

  void appendKeepsWhatTheLogBoxShows() {
    // A selection writes the help text straight into the box; the refresh
    // cycle reads the box first, so an append lands after it.
    Port().LogAppend("x\r\n");
    QCOMPARE(LogText(), HelpAsShown(0) + QStringLiteral("x\n"));
  }

  void logScrollsToItsLastLine() {
    RunOnWorkerThread([&] {
      Port().LogReplace("0\r\n");
      for (int i = 1; i < 200; ++i) Port().LogAppend(std::to_string(i) + "\r\n");
    });
    QScrollBar* bar = Get<QPlainTextEdit>("edit1008")->verticalScrollBar();
    // The bar must have somewhere to go, or the value and the maximum would agree at 0 without any
    // scrolling.
    QVERIFY(bar->maximum() > 0);
    QCOMPARE(bar->value(), bar->maximum());
  }

  void callsOnTheDialogsThreadRunDirectly() {
    // No worker is involved here, and nothing returns to the event loop between a call and its
    // check. A port that queued these calls and waited for the dialog's thread would block that
    // very thread.
    services_->AnswerMessage(MessageAnswer::Yes);
    Port().LogReplace("direct\r\n");
    QCOMPARE(LogText(), QStringLiteral("direct\n"));
    QVERIFY(Port().AskYesNo("问题", "继续？"));
    Port().ProgressShow(true);
    QVERIFY(Get<QWidget>("progress1009")->isVisible());
  }

  void messageIcons_data() {
    // This column type works because of the metatype declaration at the top. The expected icon
    // travels as an int, which Qt Test can store and print without one.
    QTest::addColumn<px::MessageIcon>("icon");
    QTest::addColumn<int>("expected");
    QTest::newRow("stop") << px::MessageIcon::Stop << int(QMessageBox::Critical);
    QTest::newRow("question") << px::MessageIcon::Question << int(QMessageBox::Question);
    QTest::newRow("warning") << px::MessageIcon::Warning << int(QMessageBox::Warning);
    QTest::newRow("information") << px::MessageIcon::Information << int(QMessageBox::Information);
  }

  void messageIcons() {
    QFETCH(px::MessageIcon, icon);
    QFETCH(int, expected);
    services_->AnswerMessage(MessageAnswer::Ok);
    RunOnWorkerThread([&] { Port().ShowMessage("信息", icon, "第一行\r\n第二行"); });
    QCOMPARE(services_->Calls().size(), size_t(1));
    const RecordedCall& call = services_->Calls().front();
    QCOMPARE(int(call.icon), expected);
    QCOMPARE(call.caption, QStringLiteral("信息"));
    // Message texts get the same treatment as log lines: CR LF is turned into a single line feed
    // before the box sees it.
    QCOMPARE(call.text, QStringLiteral("第一行\n第二行"));
    QCOMPARE(call.buttons, MessageButtons::Ok);
    // The dialog as owner ties the box to its window.
    QCOMPARE(call.owner, dialog_.get());
  }

  void askYesNoGivesTheAnswer() {
    services_->AnswerMessage(MessageAnswer::Yes);
    services_->AnswerMessage(MessageAnswer::No);
    // Both start as the opposite of the expected answer, so a call that leaves them untouched is
    // noticed. The queued answers are used in order, Yes for the first question and No for the
    // second.
    bool first = false;
    bool second = true;
    RunOnWorkerThread([&] {
      first = Port().AskYesNo("问题", "甲？");
      second = Port().AskYesNo("问题", "乙？");
    });
    QVERIFY(first);
    QVERIFY(!second);
    QCOMPARE(services_->Calls().size(), size_t(2));
    QCOMPARE(services_->Calls()[1].text, QStringLiteral("乙？"));
    QCOMPARE(services_->Calls()[1].icon, QMessageBox::Question);
    QCOMPARE(services_->Calls()[1].buttons, MessageButtons::YesNo);
  }

  void saveDialogGetsQtFilterAndSuffix_data() {
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("patterns");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("qtFilter");
    QTest::addColumn<QString>("suffix");
    // The label already has the pattern in full-width brackets, which Qt does not read as a
    // pattern list. The patterns are therefore added again in ASCII brackets, and the suffix is
    // the extension without its star and dot: *.txt gives txt.
    QTest::newRow("txt") << "字典文件（*.txt）"
                         << "*.txt"
                         << "*.txt"
                         << "字典文件（*.txt） (*.txt)"
                         << "txt";
    QTest::newRow("xls") << "Excel 文件（*.xls）"
                         << "*.xls"
                         << "*.xls"
                         << "Excel 文件（*.xls） (*.xls)"
                         << "xls";
    QTest::newRow("dat") << "Dat 字典（*.dat）"
                         << "*.dat"
                         << "*.dat"
                         << "Dat 字典（*.dat） (*.dat)"
                         << "dat";
  }

  void saveDialogGetsQtFilterAndSuffix() {
    QFETCH(QString, label);
    QFETCH(QString, patterns);
    QFETCH(QString, extension);
    QFETCH(QString, qtFilter);
    QFETCH(QString, suffix);
    // The answer is the same for all rows, including those for xls and dat: the port has to return
    // the chosen path as it is, without changing its suffix.
    services_->AnswerPath(QStringLiteral("/输出/新.txt"));
    // Held in named locals that outlive the worker's call, so the request stays valid even if it
    // only refers to the text.
    const std::string labelText = label.toStdString(), patternText = patterns.toStdString(),
                      extensionText = extension.toStdString();
    std::optional<std::string> chosen;
    RunOnWorkerThread([&] { chosen = Port().ChooseSavePath({{labelText, patternText}, extensionText}); });
    QVERIFY(chosen.has_value());
    QCOMPARE(QString::fromStdString(*chosen), QStringLiteral("/输出/新.txt"));
    QCOMPARE(services_->Calls().size(), size_t(1));
    const RecordedCall& call = services_->Calls().front();
    QCOMPARE(call.kind, RecordedCall::Kind::SaveFile);
    QCOMPARE(call.spec.nameFilter, qtFilter);
    QCOMPARE(call.spec.defaultSuffix, suffix);
  }

  void cancelledSaveDialogGivesNothing() {
    services_->AnswerPath(std::nullopt);
    // Starts with a value so that the check below proves that the port returned nothing, rather
    // than that it was never called.
    std::optional<std::string> chosen = std::string("not asked");
    RunOnWorkerThread([&] { chosen = Port().ChooseSavePath(px::kTxtSaveDialog); });
    QVERIFY(!chosen.has_value());
    QCOMPARE(services_->Calls().size(), size_t(1));
  }

  void outputEqualToTheSourceIsRefused() {
    // A run's output choice goes through the dialog's Save As dialog, and a
    // path that names dictionary 01 (here in other letter case) is refused
    // with the warning box, owned by the dialog.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString source = dir.filePath(QStringLiteral("source.txt"));
    // The file must really exist, because the job loads dictionary 01 before it asks for an
    // output.
    QVERIFY(WriteDictionaryFile(source, {{"Open", "打开", ""}}));
    Get<QLineEdit>("edit1000")->setText(source);
    // Upper case changes the whole path, folders included. The refusal thus rests on comparing
    // names without regard to letter case, not on both spellings opening the same file.
    services_->AnswerPath(source.toUpper());
    std::optional<std::string> chosen = std::string("not asked");
    RunOnWorkerThread([&] {
      px::JobContext context;
      context.port = &Port();
      // The job lives inside the worker's function, so it is gone when the helper returns. The
      // last check of this test then finds the Execute button enabled.
      px::Job frame(context, {.locked = px::kAlwaysLocked});
      // A failure here leaves only the lambda, not the test. The output is then not asked for,
      // chosen keeps its starting text and the check after the worker fails as well.
      QVERIFY(frame.LoadDict(px::DictSource::Dict01, px::text::kLoadFailed) != nullptr);
      chosen = frame.ChooseOutput();
    });
    QVERIFY(!chosen.has_value());
    const auto& calls = services_->Calls();
    QCOMPARE(calls.size(), size_t(2));
    QCOMPARE(calls[0].kind, RecordedCall::Kind::SaveFile);
    QCOMPARE(calls[1].kind, RecordedCall::Kind::Message);
    QCOMPARE(calls[1].owner, static_cast<QWidget*>(dialog_.get()));
    QCOMPARE(calls[1].caption, QStringLiteral("提示"));
    QCOMPARE(calls[1].icon, QMessageBox::Warning);
    QCOMPARE(calls[1].text, QString::fromUtf8(px::text::kSameAsSource));
    QVERIFY(Get<QPushButton>("button1006")->isEnabled());
  }

  void inputBitsMapToTheirControls_data() {
    QTest::addColumn<uint>("bit");
    QTest::addColumn<QString>("control");
    QTest::newRow("edit 1000") << uint(px::kDict01Edit) << "edit1000";
    QTest::newRow("button 1001") << uint(px::kDict01Browse) << "button1001";
    QTest::newRow("edit 1003") << uint(px::kDict02Edit) << "edit1003";
    QTest::newRow("button 1002") << uint(px::kDict02Browse) << "button1002";
    QTest::newRow("combo 1005") << uint(px::kFunctionCombo) << "combo1005";
    QTest::newRow("button 1006") << uint(px::kExecuteButton) << "button1006";
  }

  void inputBitsMapToTheirControls() {
    QFETCH(uint, bit);
    QFETCH(QString, control);
    const QStringList all{"edit1000", "button1001", "edit1003", "button1002", "combo1005", "button1006"};
    RunOnWorkerThread([&] { Port().SetInputsEnabled(bit, false); });
    // The comparison expects false for the one control of the row and true for the other five, so
    // a bit that also reaches a neighbour is caught. All six have to be enabled when the dialog
    // opens.
    for (const QString& name : all) QCOMPARE(dialog_->findChild<QWidget*>(name)->isEnabled(), name != control);
    RunOnWorkerThread([&] { Port().SetInputsEnabled(bit, true); });
    for (const QString& name : all) QVERIFY(dialog_->findChild<QWidget*>(name)->isEnabled());
  }

  void progressPositionsArriveInOrder() {
    // After a million positions, a call that waits finds the bar at the last
    // one: the pending update is served before it.
    constexpr uint32_t kCount = 1'000'000;
    int valueWhenAsked = -1;
    int maximumWhenAsked = -1;
    // The function runs while the question is being answered, on the dialog's side, so it sees the
    // bar as the user would at that moment.
    services_->AnswerMessage(MessageAnswer::Yes, [&] {
      valueWhenAsked = Get<QProgressBar>("progress1009")->value();
      maximumWhenAsked = Get<QProgressBar>("progress1009")->maximum();
    });
    RunOnWorkerThread([&] {
      Port().ProgressShow(true);
      Port().ProgressRange(kCount);
      // Counts from 0 up to and including kCount, so the last position equals the range and the
      // bar is full.
      for (uint32_t i = 0; i <= kCount; ++i) Port().ProgressPosition(i);
      Port().AskYesNo("问题", "？");
      // A new window: no older position may land after the range change.
      Port().ProgressRange(8000);
      Port().ProgressPosition(0);
      Port().ProgressPosition(17);
      // Positions do not wait, but this call does. It is served after position 17, so the bar has
      // its final value before the worker ends and the checks below begin.
      Port().ProgressShow(true);
    });
    QCOMPARE(maximumWhenAsked, int(kCount));
    QCOMPARE(valueWhenAsked, int(kCount));
    QCOMPARE(Get<QProgressBar>("progress1009")->maximum(), 8000);
    QCOMPARE(Get<QProgressBar>("progress1009")->value(), 17);
    QVERIFY(Get<QWidget>("progress1009")->isVisible());
  }

  void progressPositionBeyondTheRangeFillsTheBar() {
    Port().ProgressRange(10);
    // QProgressBar ignores a value outside its range and would stay where it was, so the port has
    // to cut 25 down to 10 before setting it.
    Port().ProgressPosition(25);
    QCOMPARE(Get<QProgressBar>("progress1009")->value(), 10);
  }

  void nowIsTheSystemClock() {
    const auto before = std::chrono::system_clock::now();
    // The reading is held between two direct ones, which tests the source of the time without
    // expecting an exact value.
    const auto now = Port().Now();
    const auto after = std::chrono::system_clock::now();
    QVERIFY(before <= now);
    QVERIFY(now <= after);
  }
};

int RunDialogPortTest(int argc, char** argv) {
  DialogPortTest test;
  // The test object lives on the stack for the whole run, and the number of failures is passed
  // back, 0 meaning that all tests passed.
  return QTest::qExec(&test, argc, argv);
}

}  // namespace px::ui::test

#include "dialog_port_test.moc"
