// Runs through the dialog: Execute starts the worker, which reaches the
// dialog through its port while the dialog's thread keeps serving it.

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "app/main_dialog.h"
#include "tests/gui/gui_test_support.h"
#include "tests/gui/gui_tests.h"
#include "tests/gui/scripted_services.h"

namespace px::ui::test {

// Carries whole runs from the click on Execute to the idle dialog, using a small dictionary in a
// temporary folder. A test queues its answers first and then calls Execute, which starts the
// worker and waits for the run to end. Functions attached to the answers look at the dialog while
// a box is up, the only time a test can observe the middle of a run. Afterwards the recorded
// calls, the log, the progress bar and the files written next to the source are checked, along
// with the return to the idle state.
class FunctionRunTest : public DialogTestBase {
  Q_OBJECT

 private:
  // Made anew for each test, so output files of one run cannot be mistaken for those of another.
  std::unique_ptr<QTemporaryDir> dir_;

  // Which of the four inputs that every run locks are enabled right now.
  QList<bool> LockedInputsEnabled() {
    // The order of the list is edit 1000, button 1001, combo box, Execute. The comparisons with
    // four values depend on it.
    return {Get<QWidget>("edit1000")->isEnabled(), Get<QWidget>("button1001")->isEnabled(),
            Get<QWidget>("combo1005")->isEnabled(), Get<QWidget>("button1006")->isEnabled()};
  }

  QString WriteSample() {
    const QString path = dir_->filePath(QStringLiteral("D.txt"));
    const bool written = WriteDictionaryFile(
        path, {{" Open ", "打开", "first"}, {"Close", "关闭", ""}, {"Open", "另一个", "second"}, {"Apple", "", ""}});
    // The helper returns a path, so QVERIFY, which returns without a value, cannot be used here.
    // Going on without the sample would only produce misleading failures.
    if (!written) qFatal("cannot write %s", qPrintable(path));
    return path;
  }

  void Execute(const QString& dict01) {
    Get<QLineEdit>("edit1000")->setText(dict01);
    QTest::mouseClick(Get<QPushButton>("button1006"), Qt::LeftButton);
    // Holds right after the click, because the worker needs the dialog's thread for its port
    // calls, and that thread is busy here until the wait below.
    QVERIFY(dialog_->IsRunActive());
    WaitForRunEnd(*dialog_);
  }

  void VerifyIdleAfterRun() {
    QCOMPARE(LockedInputsEnabled(), QList<bool>({true, true, true, true}));
    QVERIFY(!Get<QWidget>("progress1009")->isVisible());
    QVERIFY(!dialog_->IsRunActive());
    // The script must be used up and no box may have gone without an answer. A run that asks too
    // little or too much fails here, even if its result looks right.
    QVERIFY(services_->ScriptDone());
    QCOMPARE(services_->Unanswered(), 0);
  }

 private slots:
  void init() {
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    OpenDialog();
    // The first entry is function 00, which these tests run.
    Get<QComboBox>("combo1005")->setCurrentIndex(0);
  }

  void cleanup() {
    // The dialog goes first, as destroying the temporary folder deletes the files in it.
    CloseDialog();
    dir_.reset();
  }

  void function00RunsToTheEnd() {
    const QString source = WriteSample();
    QList<bool> enabledWhileAsked;
    // The starting values are the opposite of what is expected, so an answer function that never
    // runs makes the checks fail.
    bool progressShownWhileAsked = true;
    QList<bool> enabledAtReport;
    bool progressShownAtReport = false;
    services_->AnswerMessage(MessageAnswer::Yes, [&] {
      enabledWhileAsked = LockedInputsEnabled();
      progressShownWhileAsked = Get<QWidget>("progress1009")->isVisible();
    });
    services_->AnswerMessage(MessageAnswer::Ok, [&] {
      enabledAtReport = LockedInputsEnabled();
      progressShownAtReport = Get<QWidget>("progress1009")->isVisible();
    });

    Execute(source);

    QCOMPARE(enabledWhileAsked, QList<bool>({false, false, false, false}));
    QVERIFY(!progressShownWhileAsked);  // function 00 shows it only after Yes
    QCOMPARE(enabledAtReport, QList<bool>({false, false, false, false}));
    QVERIFY(progressShownAtReport);
    VerifyIdleAfterRun();

    QCOMPARE(services_->Calls().size(), size_t(2));
    const RecordedCall& question = services_->Calls()[0];
    QCOMPARE(question.caption, QStringLiteral("问题"));
    QCOMPARE(question.icon, QMessageBox::Question);
    QCOMPARE(question.buttons, MessageButtons::YesNo);
    QCOMPARE(question.owner, dialog_.get());
    QVERIFY(question.text.startsWith(QStringLiteral("需要开始对资源 做查重、排序 吗？\n")));
    QVERIFY(!question.text.contains(QLatin1Char('\r')));
    const RecordedCall& report = services_->Calls()[1];
    QCOMPARE(report.caption, QStringLiteral("信息"));
    QCOMPARE(report.icon, QMessageBox::Information);
    QCOMPARE(report.buttons, MessageButtons::Ok);
    QVERIFY(report.text.contains(source + QStringLiteral(".repeat.txt")));
    QVERIFY(report.text.contains(source + QStringLiteral(".sort.txt")));
    // The sample has no end marker: its load warned once, and the box says
    // so under the completion text, which the log holds.
    const QString note = QStringLiteral("\n\n读入时有 1 个警告，见日志");
    QVERIFY2(report.text.endsWith(note), qPrintable(report.text));
    // What remains after cutting off the note is the completion text exactly as it was logged,
    // which allows the log to be split at it.
    const QString completion = report.text.chopped(note.size());

    // The count line replaced the help text, the warning came under it; the
    // report was appended, and after it only the summary line of the counts.
    QVERIFY2(LogText().startsWith(QStringLiteral("资源数量：4\n警告：")), qPrintable(LogText()));
    // Section 1 is what follows the first occurrence of the completion text, so it should hold the
    // summary line alone, with its single line break.
    const QString afterReport = LogText().section(completion, 1);
    QVERIFY2(afterReport.startsWith(QStringLiteral("结果：")) && afterReport.count(QLatin1Char('\n')) == 1,
             qPrintable(LogText()));

    // The last position of the run reached the bar: the count, on a range
    // of the count.
    QCOMPARE(Get<QProgressBar>("progress1009")->maximum(), 4);
    QCOMPARE(Get<QProgressBar>("progress1009")->value(), 4);

    QFile repeat(source + QStringLiteral(".repeat.txt"));
    QFile sorted(source + QStringLiteral(".sort.txt"));
    QVERIFY(repeat.open(QIODevice::ReadOnly));
    QVERIFY(sorted.open(QIODevice::ReadOnly));
    const QByteArray repeatBytes = repeat.readAll();
    const QByteArray sortedBytes = sorted.readAll();
    // Both files hold three entries, as " Open " and "Open" have become one.
    QCOMPARE(CountEntries(repeatBytes), 3);
    QCOMPARE(CountEntries(sortedBytes), 3);
    // File order keeps the first Open; the sorted file puts Apple first.
    QVERIFY(repeatBytes.indexOf("\r\nOpen\r\n") < repeatBytes.indexOf("\r\nClose\r\n"));
    QVERIFY(sortedBytes.indexOf("\r\nApple\r\n") < sortedBytes.indexOf("\r\nClose\r\n"));
    // The line breaks on both sides make the search match whole lines, so Open must stand in the
    // file without the spaces it had in the sample.
    QVERIFY(sortedBytes.indexOf("\r\nClose\r\n") < sortedBytes.indexOf("\r\nOpen\r\n"));
  }

  void answeringNoEndsTheRunQuietly() {
    const QString source = WriteSample();
    services_->AnswerMessage(MessageAnswer::No);

    Execute(source);

    VerifyIdleAfterRun();
    // The question is the only box: after No there is neither a report nor an output file.
    QCOMPARE(services_->Calls().size(), size_t(1));
    QCOMPARE(services_->Calls()[0].icon, QMessageBox::Question);
    QVERIFY(!QFile::exists(source + QStringLiteral(".repeat.txt")));
    QVERIFY(!QFile::exists(source + QStringLiteral(".sort.txt")));
  }

  void missingDictionaryIsReported() {
    const QString missing = dir_->filePath(QStringLiteral("missing.txt"));
    // One answer is enough, since a dictionary that cannot be loaded ends the run with the error
    // box before any question.
    services_->AnswerMessage(MessageAnswer::Ok);

    Execute(missing);

    VerifyIdleAfterRun();
    QCOMPARE(services_->Calls().size(), size_t(1));
    const RecordedCall& error = services_->Calls()[0];
    QCOMPARE(error.caption, QStringLiteral("错误"));
    QCOMPARE(error.icon, QMessageBox::Critical);
    QCOMPARE(error.text,
             QStringLiteral("文件：%1\n\n不存在，或者格式非法，请查询后再试！\n\n原因：文件不存在。").arg(missing));
  }

  void closingIsRefusedWhileARunIsGoing() {
    const QString source = WriteSample();
    bool closedWhileRunning = true;
    bool visibleWhileRunning = false;
    // Tries to close the dialog while the question is still open and the worker waits for it. The
    // refusal box therefore appears inside this answer, and its own answer has to be queued behind
    // it already. The question was recorded first, which makes the refusal call 1.
    services_->AnswerMessage(MessageAnswer::No, [&] {
      closedWhileRunning = dialog_->close();
      visibleWhileRunning = dialog_->isVisible();
    });
    services_->AnswerMessage(MessageAnswer::Ok);  // the refusal

    Execute(source);

    QVERIFY(!closedWhileRunning);
    QVERIFY(visibleWhileRunning);
    QCOMPARE(services_->Calls().size(), size_t(2));
    const RecordedCall& refusal = services_->Calls()[1];
    QCOMPARE(refusal.caption, QStringLiteral("提示"));
    QCOMPARE(refusal.icon, QMessageBox::Warning);
    QCOMPARE(refusal.buttons, MessageButtons::Ok);
    VerifyIdleAfterRun();

    // With the run over, closing succeeds, and the unchanged number of calls shows that no further
    // box came up.
    QVERIFY(dialog_->close());
    QVERIFY(!dialog_->isVisible());
    QCOMPARE(services_->Calls().size(), size_t(2));
  }

  void aSecondRunStartsAfterTheFirst() {
    const QString source = WriteSample();
    services_->AnswerMessage(MessageAnswer::No);
    Execute(source);
    // Queued only after the first run has ended, so these answers belong to the second run.
    services_->AnswerMessage(MessageAnswer::Yes);
    services_->AnswerMessage(MessageAnswer::Ok);
    Execute(source);

    VerifyIdleAfterRun();
    // One question from the first run, then a question and a report from the second.
    QCOMPARE(services_->Calls().size(), size_t(3));
    QCOMPARE(services_->Calls()[2].caption, QStringLiteral("信息"));
    // The first run was answered with No and wrote nothing, so this file can only come from the
    // second.
    QVERIFY(QFile::exists(source + QStringLiteral(".sort.txt")));
  }
};

int RunFunctionRunTest(int argc, char** argv) {
  FunctionRunTest test;
  // Gives back 0 when all tests pass, otherwise a value based on the number of failures.
  return QTest::qExec(&test, argc, argv);
}

}  // namespace px::ui::test

#include "function_run_test.moc"
