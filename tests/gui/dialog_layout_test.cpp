// The dialog is laid out from template 102 in dialog units.

#include <QComboBox>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QPushButton>
#include <QTest>

#include "app/dialog_template.h"
#include "app/dialog_units.h"
#include "app/main_dialog.h"
#include "tests/gui/gui_test_support.h"
#include "tests/gui/gui_tests.h"
#include "tests/gui/scripted_services.h"

namespace px::ui::test {

// Checks the arithmetic from dialog units to pixels, then a newly built dialog against the
// template's numbers. The fixed base of 6 x 13 pins the rounding, while the dialog tests convert
// with the dialog's own font and so do not depend on the metrics of one machine. Each dialog test
// declares its services before its dialog, so the dialog is destroyed first and its services
// outlive it.
class DialogLayoutTest : public QObject {
  Q_OBJECT

 private slots:
  void unitsRoundLikeWindows() {
    // Base units 6 x 13: a quarter and an eighth of them per dialog unit,
    // rounded to the nearest pixel, halves away from zero.
    const DialogUnits units(6, 13);
    QCOMPARE(units.X(4), 6);
    QCOMPARE(units.X(7), 11);     // 10.5
    QCOMPARE(units.X(265), 398);  // 397.5
    QCOMPARE(units.Y(8), 13);
    QCOMPARE(units.Y(12), 20);  // 19.5
    QCOMPARE(units.Y(7), 11);   // 11.375
    // Each of the four values is converted and rounded by itself: 10.5 to 11, 92.625 to 93, 427.5
    // to 428 and 58.5 to 59. The right edge is therefore 439, although 292 units converted at once
    // would give 438.
    QCOMPARE(units.ToPixels(7, 57, 285, 36), QRect(11, 93, 428, 59));
  }

  void unitsScaleWithTheFont() {
    QFont small = DialogFont();
    QFont large = small;
    large.setPointSize(small.pointSize() * 2);
    const DialogUnits a(small);
    const DialogUnits b(large);
    QVERIFY(a.BaseX() > 0);
    QCOMPARE(a.BaseY(), QFontMetrics(small).height());
    // Only growth is required, not an exact doubling, since font metrics are rounded to whole
    // pixels.
    QVERIFY(b.BaseX() > a.BaseX());
    QVERIFY(b.BaseY() > a.BaseY());
  }

  void dialogFontIsNinePointWithChineseGlyphs() {
    const QFont font = DialogFont();
    QCOMPARE(font.pointSize(), 9);
    // One family that covers Simplified Chinese is enough, as Qt falls back along the list for
    // missing glyphs.
    bool chinese = false;
    for (const QString& family : font.families())
      chinese = chinese || QFontDatabase::writingSystems(family).contains(QFontDatabase::SimplifiedChinese);
    QVERIFY2(chinese, qPrintable(font.families().join(',')));
  }

  void controlsFollowTheTemplate_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("id");
    QTest::addColumn<QRect>("units");  // x, y, width, height in dialog units
    QTest::newRow("edit 1000") << "edit1000" << 1000 << QRect(7, 7, 265, 12);
    QTest::newRow("button 1001") << "button1001" << 1001 << QRect(276, 7, 16, 12);
    QTest::newRow("button 1002") << "button1002" << 1002 << QRect(276, 24, 16, 12);
    QTest::newRow("edit 1003") << "edit1003" << 1003 << QRect(7, 24, 265, 12);
    QTest::newRow("button 1006") << "button1006" << 1006 << QRect(268, 41, 24, 12);
    QTest::newRow("log box 1008") << "edit1008" << 1008 << QRect(7, 57, 285, 36);
    // The progress bar starts where the log box ends, 57 + 36 = 93, and both reach x = 292, the
    // right edge of the buttons too.
    QTest::newRow("progress 1009") << "progress1009" << 1009 << QRect(7, 93, 285, 6);
  }

  // Controls are found by object name and carry their template id as a property. Geometry is
  // checked without showing the dialog, so it must already be set when the constructor returns.
  void controlsFollowTheTemplate() {
    QFETCH(QString, name);
    QFETCH(int, id);
    QFETCH(QRect, units);
    ScriptedServices services;
    CPX_StringDict_ToolsDlg dialog(services);
    const DialogUnits convert(dialog.font());
    auto* control = dialog.findChild<QWidget*>(name);
    QVERIFY(control != nullptr);
    QCOMPARE(control->property(kControlIdProperty).toInt(), id);
    QCOMPARE(control->geometry(), convert.ToPixels(units.x(), units.y(), units.width(), units.height()));
  }

  void comboBoxAndDialogFollowTheTemplate() {
    ScriptedServices services;
    CPX_StringDict_ToolsDlg dialog(services);
    const DialogUnits convert(dialog.font());
    auto* combo = Control<QComboBox>(dialog, "combo1005");
    QVERIFY(combo != nullptr);
    QCOMPARE(combo->property(kControlIdProperty).toInt(), 1005);
    QCOMPARE(combo->pos(), QPoint(convert.X(7), convert.Y(41)));
    // The height is not compared with a template value; the box only has to end above the log box,
    // which starts at 57 units.
    QCOMPARE(combo->width(), convert.X(256));
    // The closed box ends before the log box begins.
    QVERIFY(combo->geometry().bottom() < convert.Y(57));
    // The template is the size the dialog opens at, and its least size.
    QCOMPARE(dialog.size(), QSize(convert.X(300), convert.Y(100)));
    QCOMPARE(dialog.minimumSize(), dialog.size());
  }

  void buttonTextsAndTabOrder() {
    ScriptedServices services;
    CPX_StringDict_ToolsDlg dialog(services);
    QCOMPARE(Control<QPushButton>(dialog, "button1001")->text(), QStringLiteral("..."));
    QCOMPARE(Control<QPushButton>(dialog, "button1002")->text(), QStringLiteral("..."));
    QCOMPARE(Control<QPushButton>(dialog, "button1006")->text(), QStringLiteral("执行"));

    const QStringList templateOrder{"edit1000",  "button1001", "button1002", "edit1003",
                                    "combo1005", "button1006", "edit1008"};
    QStringList chain;
    QWidget* widget = Control<QWidget>(dialog, "edit1000");
    // The focus chain is a ring that may also hold inner widgets of the controls, so only names
    // from the template count, each once. The limit of 64 steps ends the walk if a name never
    // turns up.
    for (int steps = 0; steps < 64 && chain.size() < templateOrder.size(); ++steps) {
      if (templateOrder.contains(widget->objectName()) && !chain.contains(widget->objectName()))
        chain << widget->objectName();
      widget = widget->nextInFocusChain();
    }
    QCOMPARE(chain, templateOrder);
  }
};

// Needs a QApplication in place; returns 0 when every test passed.
int RunDialogLayoutTest(int argc, char** argv) {
  DialogLayoutTest test;
  return QTest::qExec(&test, argc, argv);
}

}  // namespace px::ui::test

#include "dialog_layout_test.moc"
