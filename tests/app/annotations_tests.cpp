// Marks and remarks through the list's gestures: the right-click popup, the remark dialog, and
// what a rebuild keeps (the selected position) and erases (every remark).

#include "QtFrontEnd.h"
#include "Shell.h"
#include "ShellTesting.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QTest>
#include <QTableView>
#include <QUrl>

namespace {

QTableView &View()
{
    return *ListingView();
}

QString Remark(int row)
{
    return Cell(row, ColumnRemark);
}

bool RowIsVisible(int row)
{
    // A row scrolled out of view can still have a valid rectangle outside the viewport, hence the
    // intersection test. A partly shown row counts as visible.
    const QRect rect = View().visualRect(View().model()->index(row, 0));
    return rect.isValid() && View().viewport()->rect().intersects(rect);
}

} // namespace

// QTest runs each private slot as a case, and a slot ending in _data fills the table that its
// namesake fetches row by row. Each case builds its own ShellCase first and its scripts after it,
// so a script is destroyed before the shell shuts down.
class AnnotationsTests : public QObject {
    Q_OBJECT
private slots:
    void RightClickTakesTheFirstSelectedRow();
    void NothingOpensOnAnEmptyList();
    void PopupCommandsWriteTheMarkAndRebuild_data();
    void PopupCommandsWriteTheMarkAndRebuild();
    void WordAtTheTopClaimsAddressZero();
    void CodeAfterWordLeavesTheClaimedByte();
    void RebuildKeepsTheSelectedPosition_data();
    void RebuildKeepsTheSelectedPosition();
    void RemarkIsSetAndKept();
    void RemarkKeepsEveryLatin1Byte();
    void RebuildErasesRemarksButAFailedLoadDoesNot();
};

void AnnotationsTests::RightClickTakesTheFirstSelectedRow()
{
    ShellCase shell;
    shell.Start({Engine(shell.Write("p.prg", ThirteenRowPrg()))});
    ClickRow(5);
    ClickRow(9, Qt::ControlModifier);
    // A rebuild erases remarks, so this text still being there later proves that none took place.
    ListingSetCellText(7, ColumnRemark, "kept");

    DialogScript script({ChoosePopupItem(QString())});
    // The click lands on row 9 (C00C), yet the address taken must be that of row 5 (C008), the
    // first row of the selection. The right press must not reduce the selection to the clicked row
    // either.
    RightClickRow(9);
    QVERIFY2(script.Finished(), script.Report());
    QCOMPARE(Cell(5, ColumnAdr), QStringLiteral("C008"));
    QCOMPARE(State().selectedAddress, 0xC008);
    // Dismissed: no mark, no rebuild.
    QCOMPARE(State().markMap[0xC008], MarkKind::Code);
    QCOMPARE(Remark(7), QStringLiteral("kept"));
    QCOMPARE(View().selectionModel()->selectedRows().size(), 2);
}

void AnnotationsTests::NothingOpensOnAnEmptyList()
{
    ShellCase shell;
    shell.Start();
    // With no steps, whatever opens is refused and listed as unexpected, which makes Finished()
    // false.
    DialogScript script;
    const QPoint inside(20, 20);
    QTest::mousePress(View().viewport(), Qt::RightButton, {}, inside);
    // The list has no row that RightClickRow could locate, so the gesture is sent by hand to a
    // fixed point.
    QContextMenuEvent request(QContextMenuEvent::Mouse, inside, View().viewport()->mapToGlobal(inside));
    QApplication::sendEvent(View().viewport(), &request);
    QTest::mouseRelease(View().viewport(), Qt::RightButton, {}, inside);
    QTest::mouseDClick(View().viewport(), Qt::LeftButton, {}, inside);
    // Leaves time for several polls at the default 10 ms, so a dialog that opened late would be
    // noticed too.
    QTest::qWait(50);
    QVERIFY2(script.Finished(), script.Report());
    QCOMPARE(State().selectedAddress, -1);
}

void AnnotationsTests::PopupCommandsWriteTheMarkAndRebuild_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("code");     // row 5's Code afterwards
    QTest::addColumn<QString>("nextAdr"); // row 6's Adr afterwards
    QTest::addColumn<int>("nextMark");    // the mark at $C009 afterwards

    QTest::newRow("code") << "Mark as code" << int(MarkKind::Code) << "NOP" << "C009" << int(MarkKind::Code);
    QTest::newRow("byte") << "Mark as byte" << int(MarkKind::Byte) << "DEFB $EA" << "C009" << int(MarkKind::Code);
    // A word at C008 covers C008 and C009. The second byte is therefore marked Byte, and the next
    // row starts at C00A. The two cases above cover one byte, so their next row stays at C009.
    QTest::newRow("word") << "Mark as word" << int(MarkKind::Word) << "DEFW EAEA" << "C00A" << int(MarkKind::Byte);
}

void AnnotationsTests::PopupCommandsWriteTheMarkAndRebuild()
{
    QFETCH(QString, item);
    QFETCH(int, kind);
    QFETCH(QString, code);
    QFETCH(QString, nextAdr);
    QFETCH(int, nextMark);
    ShellCase shell;
    shell.Start({Engine(shell.Write("p.prg", ThirteenRowPrg()))});
    ClickRow(5);
    // Serves as a probe: the remark disappears only if the list is really rebuilt.
    ListingSetCellText(1, ColumnRemark, "gone after the rebuild");

    DialogScript script({ChoosePopupItem(item)});
    RightClickRow(5);
    QVERIFY2(script.Finished(), script.Report());
    QCOMPARE(int(State().markMap[0xC008]), kind);
    QCOMPARE(int(State().markMap[0xC009]), nextMark);
    // Carrying out a command resets the address to -1, whereas dismissing the popup leaves it set.
    QCOMPARE(State().selectedAddress, -1);
    QCOMPARE(Cell(5, ColumnCode), code);
    QCOMPARE(Cell(6, ColumnAdr), nextAdr);
    QCOMPARE(Remark(1), QString());
    // The rebuild restores the row number, even though the rows below may now stand for other
    // addresses.
    QCOMPARE(ListingFirstSelectedRow(), 5);
    QCOMPARE(View().currentIndex().row(), 5);
}

void AnnotationsTests::WordAtTheTopClaimsAddressZero()
{
    ShellCase shell;
    // Two NOPs fill FFFE and FFFF, so row 1 is the last address there is.
    shell.Start({Engine(shell.Write("top.prg", Prg(0xFFFE, QByteArray::fromHex("EAEA"))))});
    QCOMPARE(ListingRowCount(), 2);
    ClickRow(1);
    DialogScript script({ChoosePopupItem("Mark as word")});
    RightClickRow(1);
    QVERIFY2(script.Finished(), script.Report());
    QCOMPARE(State().markMap[0xFFFF], MarkKind::Word);
    // The second byte of a word at FFFF wraps round to 0000. The map also has an entry at index
    // 0x10000, which must stay untouched.
    QCOMPARE(State().markMap[0x0000], MarkKind::Byte);
    QCOMPARE(State().markMap[0x10000], MarkKind::Code);
    // The high byte is printed first: 00 for the wrapped address, then the EA from FFFF.
    QCOMPARE(Cell(1, ColumnCode), QStringLiteral("DEFW 00EA"));
}

void AnnotationsTests::CodeAfterWordLeavesTheClaimedByte()
{
    ShellCase shell;
    shell.Start({Engine(shell.Write("p.prg", ThirteenRowPrg()))});
    // Each right-click uses up one step. The second needs no new ClickRow, because the rebuild
    // after the first keeps row 5 selected.
    DialogScript script({ChoosePopupItem("Mark as word"), ChoosePopupItem("Mark as code")});
    ClickRow(5);
    RightClickRow(5);
    RightClickRow(5);
    QVERIFY2(script.Finished(), script.Report());
    QCOMPARE(Cell(5, ColumnCode), QStringLiteral("NOP"));
    // "Mark as word" had turned C009 into Byte. Marking C008 as code again rewrites C008 alone, so
    // C009 still shows as data.
    QCOMPARE(Cell(6, ColumnCode), QStringLiteral("DEFB $EA"));

    // Marks outlive the program: the next one at the same addresses shows them too.
    LoadAndList(Engine(shell.Write("again.prg", ThirteenRowPrg())));
    QCOMPARE(Cell(6, ColumnCode), QStringLiteral("DEFB $EA"));
}

void AnnotationsTests::RebuildKeepsTheSelectedPosition_data()
{
    QTest::addColumn<int>("programBytes"); // NOPs of the program loaded next
    QTest::addColumn<int>("selectedAfter");

    // Every NOP makes one row, so the byte count is also the row count. Position 10 exists among
    // 200 rows, but a list of 10 ends at position 9 and the selection is dropped.
    QTest::newRow("same position in a longer list") << 200 << 10;
    QTest::newRow("cleared when the list is as short as the position") << 10 << -1;
}

void AnnotationsTests::RebuildKeepsTheSelectedPosition()
{
    QFETCH(int, programBytes);
    QFETCH(int, selectedAfter);
    ShellCase shell;
    shell.Start({Engine(shell.Write("p.prg", ThirteenRowPrg()))});
    ClickRow(10);
    // Rows 10 and 12 are selected, but only the first position is restored, so one selected row is
    // expected afterwards.
    ClickRow(12, Qt::ControlModifier);
    // Undoes any scrolling done by the clicks, so that the visibility check below does not profit
    // from it.
    View().scrollToTop();

    DialogScript script;
    const QString next = shell.Write("next.prg", Prg(0x4000, QByteArray(programBytes, '\xEA')));
    LoadAndList(Engine(next)); // the same path a drop or Open takes
    QVERIFY2(script.Finished(), script.Report());
    QCOMPARE(ListingRowCount(), programBytes);
    QCOMPARE(ListingFirstSelectedRow(), selectedAfter);
    if (selectedAfter >= 0) {
        QCOMPARE(View().selectionModel()->selectedRows().size(), 1);
        QCOMPARE(View().currentIndex().row(), selectedAfter);
        QVERIFY(RowIsVisible(selectedAfter));
    }
}

void AnnotationsTests::RemarkIsSetAndKept()
{
    ShellCase shell;
    shell.Start({Engine(shell.Write("p.prg", ThirteenRowPrg()))});
    ClickRow(3);
    // Each step's default text checks what the edit before it stored: "x" is saved, then replaced
    // by "y". Escape keeps "y", and so does accepting an empty line, which means that a remark
    // cannot be cleared this way.
    DialogScript script({
        AnswerText("Remark", "Add Remark", "", QStringLiteral("x")),
        AnswerText("Remark", "Add Remark", "x", QStringLiteral("y")),
        AnswerText("Remark", "Add Remark", "y", std::nullopt),
        AnswerText("Remark", "Add Remark", "y", QString()),
    });
    for (int edit = 0; edit < 4; ++edit)
        DoubleClickRow(3);
    QVERIFY2(script.Finished(), script.Report());
    QCOMPARE(Remark(3), QStringLiteral("y"));
    QCOMPARE(ListingFirstSelectedRow(), 3);
    QCOMPARE(Remark(2), QString());
    QCOMPARE(State().markMap[0xC005], MarkKind::Code);
}

void AnnotationsTests::RemarkKeepsEveryLatin1Byte()
{
    ShellCase shell;
    shell.Start({Engine(shell.Write("p.prg", ThirteenRowPrg()))});
    QString everyByte;
    // Starts at 1 to leave out NUL, and skips the two line-break characters, which do not belong
    // in a one-line input. That leaves 253 characters.
    for (int byte = 1; byte < 256; ++byte)
        if (byte != '\n' && byte != '\r')
            everyByte += QChar(byte);
    ClickRow(0);
    DialogScript script({AnswerText("Remark", "Add Remark", "", everyByte),
                         AnswerText("Remark", "Add Remark", everyByte, QStringLiteral("\u20AC\U0001F600!"))});
    DoubleClickRow(0);
    std::string expected;
    // Each character is below 256, so it becomes exactly one byte, the same value as its code.
    for (const QChar character : everyByte)
        expected.push_back(static_cast<char>(character.unicode()));
    QCOMPARE(ListingCellText(0, ColumnRemark), expected);

    DoubleClickRow(0);
    QVERIFY2(script.Finished(), script.Report());
    QCOMPARE(ListingCellText(0, ColumnRemark), std::string("?" "?!"));
}

void AnnotationsTests::RebuildErasesRemarksButAFailedLoadDoesNot()
{
    ShellCase shell;
    shell.Start({Engine(shell.Write("p.prg", ThirteenRowPrg()))});
    ListingSetCellText(4, ColumnRemark, "note");
    const QString empty = shell.Write("empty.prg", {});
    DialogScript failed({AcknowledgeMessage("Empty file:" + empty)});
    // The load stops at the message without rebuilding the list, so the remark stays.
    LoadAndList(Engine(empty));
    QVERIFY2(failed.Finished(), failed.Report());
    QCOMPARE(Remark(4), QStringLiteral("note"));

    // The program is identical, byte for byte, and the remark still goes: what counts is the
    // rebuild, not a change in the rows.
    LoadAndList(Engine(shell.Write("again.prg", ThirteenRowPrg())));
    QCOMPARE(Remark(4), QString());
}

// The .moc include below is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(AnnotationsTests)
#include "annotations_tests.moc"
