// Getting programs in and listings out: the open dialog, drops, the command line, the
// starting-address question, the loader's messages and the save dialogs.

#include "QtFrontEnd.h"
#include "Shell.h"
#include "ShellTesting.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QListView>
#include <QMimeData>
#include <QTest>
#include <QTableView>
#include <QUrl>

namespace {

// The shortcuts act only while the main window is active; without a window manager it is not
// activated again by itself when a dialog closes.
void Activate()
{
    MainWindow()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(MainWindow()));
}

// The key press itself runs the command, so this returns after the script has dealt with the
// dialogs. The script must therefore be built before the call. Save works the same way.
void Open()
{
    Activate();
    QTest::keyClick(static_cast<QWidget *>(MainWindow()), Qt::Key_O, Qt::ControlModifier);
}

void Save()
{
    Activate();
    QTest::keyClick(static_cast<QWidget *>(MainWindow()), Qt::Key_S, Qt::ControlModifier);
}

// Sends a whole drag over the list and the drop; true when the list took the drag.
bool Drop(const QList<QUrl> &urls)
{
    QWidget *viewport = ListingView()->viewport();
    QMimeData data;
    data.setUrls(urls);
    const QPoint position(20, 20);
    // Three actions are on offer and the list has to settle on Copy; accepting the drag with
    // another action does not count as taking it.
    QDragEnterEvent enter(position, Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(viewport, &enter);
    const bool taken = enter.isAccepted() && enter.dropAction() == Qt::CopyAction;
    // The drop is sent even when the drag was refused, so a case can also check that such a drop
    // loads nothing.
    QDropEvent drop(position, Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(viewport, &drop);
    // Lets work queued by the drop run before the caller looks at the list.
    QCoreApplication::processEvents();
    return taken;
}

QByteArray Contents(const QString &path)
{
    QFile file(path);
    // The placeholder keeps a file that cannot be opened apart from an empty one in a failed
    // comparison.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

const QString OpenTitle = QStringLiteral("Please choose file to load");
const QString SaveTitle = QStringLiteral("Please choose file to save");

} // namespace

// Every case starts a shell in a fresh folder and scripts the dialogs in the order they should
// appear. Finished() then checks both directions: each expected dialog came, and no other did.
class FilesTests : public QObject {
    Q_OBJECT
private slots:
    void CommandLineLoadsTheFirstArgumentOnly();
    void CommandLineReportsAMissingFileOverTheWindow();
    void OpenCancelledChangesNothing();
    void OpenFollowsTheChosenFolderEvenWhenTheLoadFails();
    void OpenListsNamesWithoutADot();
    void RawFileAsksForItsStartingAddress_data();
    void RawFileAsksForItsStartingAddress();
    void DropLoadsLocalFilesOnly_data();
    void DropLoadsLocalFilesOnly();
    void SaveWritesTheListing_data();
    void SaveWritesTheListing();
    void SaveOfAnEmptyListAsksAndWritesNothing();
    void SaveCancelledAtTheDialogAsksNothing();
    void SaveReportsAFileThatCannotBeWritten();
};

void FilesTests::CommandLineLoadsTheFirstArgumentOnly()
{
    // The two programs differ in address and length, so the list shows which one was loaded: two
    // rows from C000 for the first, one row at 1000 for the second. Both lie in subfolders to show
    // that loading from the command line leaves the dialogs' folder alone.
    ShellCase shell;
    const QString first = shell.Write("first/p.prg", Prg(0xC000, QByteArray::fromHex("EAEA")));
    const QString second = shell.Write("second/q.prg", Prg(0x1000, QByteArray::fromHex("EA")));
    // Built before Start, so that a dialog opened during start-up is caught as well.
    DialogScript script;
    shell.Start({Engine(first), Engine(second)});
    QCOMPARE(ListingRowCount(), 2);
    QCOMPARE(Cell(0, ColumnAdr), QStringLiteral("C000"));
    QCOMPARE(LastFolder(), shell.Folder());
    QVERIFY2(script.Finished(), script.Report());
}

void FilesTests::CommandLineReportsAMissingFileOverTheWindow()
{
    ShellCase shell;
    const QString missing = shell.Folder() + "missing.prg";
    // The message appears while Start is still running, so the script has to be ready by then. Its
    // step also checks that the main window is the parent, which means the window exists before
    // the file is loaded.
    DialogScript script({AcknowledgeMessage("Error read:" + missing)});
    shell.Start({Engine(missing)});
    QVERIFY2(script.Finished(), script.Report());
    QCOMPARE(ListingRowCount(), 0);
}

void FilesTests::OpenCancelledChangesNothing()
{
    ShellCase shell;
    shell.Start({Engine(shell.Write("p.prg", ThirteenRowPrg()))});
    // An empty name makes the step reject the dialog.
    DialogScript script({ChooseFile(OpenTitle, shell.Folder(), QString())});
    Open();
    QVERIFY2(script.Finished(), script.Report());
    QCOMPARE(LastFolder(), shell.Folder());
    QCOMPARE(ListingRowCount(), 13);
}

void FilesTests::OpenFollowsTheChosenFolderEvenWhenTheLoadFails()
{
    ShellCase shell;
    shell.Start({Engine(shell.Write("p.prg", ThirteenRowPrg()))});
    const QString empty = shell.Write("elsewhere/empty.prg", {});
    const QString elsewhere = shell.Folder() + "elsewhere/";

    // The first Open uses two steps, the file dialog and the message about the empty file. The
    // second Open uses the last step, whose folder check shows that the dialog now starts in
    // "elsewhere/".
    DialogScript script({ChooseFile(OpenTitle, shell.Folder(), empty), AcknowledgeMessage("Empty file:" + empty),
                         ChooseFile(OpenTitle, elsewhere, QString())});
    Open();
    QCOMPARE(LastFolder(), elsewhere);
    // The failed load leaves the earlier program in the list.
    QCOMPARE(ListingRowCount(), 13);
    Open();
    QVERIFY2(script.Finished(), script.Report());

    // A drop from yet another folder loads but does not move the dialog's folder.
    DialogScript dropped;
    QVERIFY(Drop({QUrl::fromLocalFile(shell.Write("third/q.prg", Prg(0x2000, "\xEA")))}));
    QCOMPARE(Cell(0, ColumnAdr), QStringLiteral("2000"));
    QCOMPARE(LastFolder(), elsewhere);
    QVERIFY2(dropped.Finished(), dropped.Report());
}

void FilesTests::OpenListsNamesWithoutADot()
{
    ShellCase shell;
    shell.Start();
    const QString game = shell.Write("gameprg", Prg(0x0801, QByteArray::fromHex("EA60")));
    bool listed = false;
    // `listed` outlives the script, so capturing it by reference works. If a check in the step
    // fails early, it stays false and the QVERIFY after Open() reports that.
    const DialogStep lookForGame = [&listed](QWidget *widget) {
        auto *dialog = qobject_cast<QFileDialog *>(widget);
        QVERIFY(dialog != nullptr);
        // Read as a plain wildcard, "*.*" asks for a dot, which "gameprg" does not have. The case
        // makes sure that the file is shown under this filter all the same.
        QCOMPARE(dialog->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"))->currentText(),
                 QStringLiteral("All files (*.*)"));
        auto *list = dialog->findChild<QListView *>(QStringLiteral("listView"));
        QVERIFY(list != nullptr);
        // The model holds a tree of folders, so rows are counted below the view's root index, the
        // folder on display.
        const auto shown = [list] {
            const QAbstractItemModel *model = list->model();
            for (int row = 0; row < model->rowCount(list->rootIndex()); ++row)
                if (model->index(row, 0, list->rootIndex()).data().toString() == QStringLiteral("gameprg"))
                    return true;
            return false;
        };
        // The folder is read in the background; give it a moment.
        for (int wait = 0; wait < 100 && !shown(); ++wait)
            QTest::qWait(20);
        // The wait above is limited to 100 rounds of 20 ms, about two seconds. It runs the event
        // loop, so the script's timer fires meanwhile, but Poll ignores a widget that is already
        // being handled.
        listed = shown();
        auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        edit->setText(QStringLiteral("gameprg"));
        QTest::keyClick(edit, Qt::Key_Return);
    };
    DialogScript script({lookForGame});
    Open();
    QVERIFY2(script.Finished(), script.Report());
    QVERIFY(listed);
    // The name ends in "prg" without a dot and is still taken as a PRG file: its first two bytes,
    // 01 08, give the address 0801, and no starting address is asked for.
    QCOMPARE(Cell(0, ColumnAdr), QStringLiteral("0801")); // loaded as a PRG file
    Q_UNUSED(game);
}

void FilesTests::RawFileAsksForItsStartingAddress_data()
{
    QTest::addColumn<std::optional<QString>>("answer");
    QTest::addColumn<QString>("firstAddress"); // empty: cancelled, nothing loaded

    QTest::newRow("default is decimal zero") << std::optional<QString>("0000") << "0000";
    // Without a "$" the number is decimal: 1000 is 3E8 in hexadecimal.
    QTest::newRow("decimal") << std::optional<QString>("1000") << "03E8";
    QTest::newRow("hexadecimal") << std::optional<QString>("$1000") << "1000";
    // An accepted empty line and Escape are different answers to the dialog, but both must end in
    // "Cancelled".
    QTest::newRow("empty answer") << std::optional<QString>("") << QString();
    QTest::newRow("Escape") << std::optional<QString>() << QString();
}

void FilesTests::RawFileAsksForItsStartingAddress()
{
    QFETCH(std::optional<QString>, answer);
    QFETCH(QString, firstAddress);
    ShellCase shell;
    // A program is loaded beforehand so that a cancelled load can be recognised: its 13 rows must
    // still be there.
    shell.Start({Engine(shell.Write("p.prg", ThirteenRowPrg()))});
    std::vector<DialogStep> steps{AnswerText("Starting Address", "input address($ for hex)", "0000", answer)};
    // Cancelling brings up one more dialog, so the script gets a second step in that case only.
    if (firstAddress.isEmpty())
        steps.push_back(AcknowledgeMessage("Cancelled"));
    DialogScript script(steps);
    // The file has no load address, so both bytes belong to the program: EA and 60 give two rows.
    QVERIFY(Drop({QUrl::fromLocalFile(shell.Write("code.bin", QByteArray::fromHex("EA60")))}));
    // Keeps processing events until the steps are used up, in case the dialogs are still open or
    // yet to come when Drop returns.
    QTRY_VERIFY2(script.Finished(), script.Report());
    if (firstAddress.isEmpty()) {
        QCOMPARE(ListingRowCount(), 13);
    } else {
        QCOMPARE(ListingRowCount(), 2);
        QCOMPARE(Cell(0, ColumnAdr), firstAddress);
    }
}

void FilesTests::DropLoadsLocalFilesOnly_data()
{
    QTest::addColumn<QStringList>("dropped"); // local names in the case's folder, or whole URLs
    QTest::addColumn<QString>("message");     // "" for none; "%1" is the folder
    QTest::addColumn<QString>("firstAddress"); // after the drop

    QTest::newRow("one file") << QStringList{"a.prg"} << QString() << "A000";
    // The paths are joined by a line break and looked up as one name, which fails. One message
    // names both, and the program at C000 stays.
    QTest::newRow("two files reach the loader as one path")
        << QStringList{"a.prg", "b.prg"} << "Error read:%1a.prg\n%1b.prg" << "C000";
    QTest::newRow("a web address is ignored") << QStringList{"https://example.org/a.prg"} << QString() << "C000";
    // The web address is left out before the paths are joined, so a single local path remains and
    // loads.
    QTest::newRow("the local file among others is loaded")
        << QStringList{"https://example.org/x.prg", "b.prg"} << QString() << "B000";
}

void FilesTests::DropLoadsLocalFilesOnly()
{
    QFETCH(QStringList, dropped);
    QFETCH(QString, message);
    QFETCH(QString, firstAddress);
    ShellCase shell;
    shell.Start({Engine(shell.Write("p.prg", ThirteenRowPrg()))});
    shell.Write("a.prg", Prg(0xA000, "\xEA"));
    shell.Write("b.prg", Prg(0xB000, "\xEA"));

    QList<QUrl> urls;
    // A colon marks a complete URL; any other name is a file in the case's folder.
    for (const QString &name : dropped)
        urls.append(name.contains(':') ? QUrl(name) : QUrl::fromLocalFile(shell.Folder() + name));
    std::vector<DialogStep> steps;
    if (!message.isEmpty())
        steps.push_back(AcknowledgeMessage(message.arg(shell.Folder())));
    DialogScript script(steps);
    // One local file is enough for the list to accept the drag. With web addresses alone it must
    // refuse.
    const bool anyLocal = std::any_of(urls.begin(), urls.end(), [](const QUrl &url) { return url.isLocalFile(); });
    QCOMPARE(Drop(urls), anyLocal);
    QTRY_VERIFY2(script.Finished(), script.Report());
    QCOMPARE(Cell(0, ColumnAdr), firstAddress);
    QCOMPARE(LastFolder(), shell.Folder());
}

void FilesTests::SaveWritesTheListing_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("written"); // the file expected, empty for none
    QTest::addColumn<QByteArray>("contents");

    // The bytes fill a field ten characters wide: "A9 05" is followed by five spaces and "60" by
    // eight. A remark follows after " ; ", a row without one ends at its code, and lines end in CR
    // LF.
    const QByteArray withBytes = "C000 A9 05     LDA #$05 ; init\r\nC002 60        RTS\r\n";
    const QByteArray withoutBytes = "C000 LDA #$05 ; init\r\nC002 RTS\r\n";
    QTest::newRow("Yes includes the bytes") << "out" << int(QMessageBox::Yes) << "out.lst" << withBytes;
    QTest::newRow("No leaves them out") << "out.lst" << int(QMessageBox::No) << "out.lst" << withoutBytes;
    QTest::newRow("upper-case LST is kept") << "OUT.LST" << int(QMessageBox::No) << "OUT.LST" << withoutBytes;
    // Only the last three letters count, in either case, so "outlst" passes as it is while
    // "out.txt" becomes "out.txt.lst".
    QTest::newRow("lst without a dot is kept") << "outlst" << int(QMessageBox::No) << "outlst" << withoutBytes;
    QTest::newRow("another extension gains .lst") << "out.txt" << int(QMessageBox::No) << "out.txt.lst"
                                                  << withoutBytes;
    QTest::newRow("Cancel writes nothing") << "out" << int(QMessageBox::Cancel) << QString() << QByteArray();
    QTest::newRow("closing the box writes nothing") << "out" << int(QMessageBox::NoButton) << QString()
                                                    << QByteArray();
}

void FilesTests::SaveWritesTheListing()
{
    QFETCH(QString, name);
    QFETCH(int, button);
    QFETCH(QString, written);
    QFETCH(QByteArray, contents);
    ShellCase shell;
    // The program goes into a subfolder so that the listing is the only file directly in the
    // case's folder, which the count at the end relies on. A9 05 60 gives two rows, at C000 and
    // C002.
    shell.Start({Engine(shell.Write("program/p.prg", Prg(0xC000, QByteArray::fromHex("A90560"))))});
    ListingSetCellText(0, ColumnRemark, "init");
    // An old file of the same name is replaced without a question.
    shell.Write(name.endsWith("lst", Qt::CaseInsensitive) ? name : name + ".lst", "old");

    // These two dialogs are all that may appear. A question about overwriting the old file would
    // find no step left and be reported.
    DialogScript script({ChooseFile(SaveTitle, shell.Folder(), name),
                         AnswerIncludeBytes(QMessageBox::StandardButton(button))});
    Save();
    QVERIFY2(script.Finished(), script.Report());
    // Nothing may be written here, so the old file must still have its old contents.
    if (written.isEmpty()) {
        QCOMPARE(Contents(shell.Folder() + name + ".lst"), QByteArray("old"));
    } else {
        QCOMPARE(Contents(shell.Folder() + written), contents);
    }
    QCOMPARE(LastFolder(), shell.Folder());
    // Only files are counted, hidden ones included, so the "program" subfolder does not matter.
    QCOMPARE(QDir(shell.Folder()).entryList(QDir::Files | QDir::Hidden).size(), 1); // no temporary left behind
}

void FilesTests::SaveOfAnEmptyListAsksAndWritesNothing()
{
    ShellCase shell;
    shell.Start();
    shell.Write("out.lst", "old");
    // Both dialogs appear even though there is nothing to save, and the existing file is neither
    // replaced nor emptied.
    DialogScript script({ChooseFile(SaveTitle, shell.Folder(), "out"), AnswerIncludeBytes(QMessageBox::Yes)});
    Save();
    QVERIFY2(script.Finished(), script.Report());
    QCOMPARE(Contents(shell.Folder() + "out.lst"), QByteArray("old"));
}

void FilesTests::SaveCancelledAtTheDialogAsksNothing()
{
    ShellCase shell;
    shell.Start({Engine(shell.Write("p.prg", ThirteenRowPrg()))});
    // There is no step for "Include bytes?", so that question appearing after the cancelled dialog
    // would fail the case.
    DialogScript script({ChooseFile(SaveTitle, shell.Folder(), QString())});
    Save();
    QVERIFY2(script.Finished(), script.Report());
    // The program file is still the only one in the folder.
    QCOMPARE(QDir(shell.Folder()).entryList(QDir::Files), QStringList{"p.prg"});
}

void FilesTests::SaveReportsAFileThatCannotBeWritten()
{
    ShellCase shell;
    shell.Start({Engine(shell.Write("p.prg", ThirteenRowPrg()))});
    // "taken" becomes taken.lst, which is a folder and cannot be replaced by a file.
    QDir(shell.Folder()).mkdir("taken.lst");
    // The error comes after both questions are answered, because it is the writing that fails. The
    // message gives the full path with the added extension, not the name as typed.
    DialogScript script({ChooseFile(SaveTitle, shell.Folder(), "taken"), AnswerIncludeBytes(QMessageBox::Yes),
                         AcknowledgeMessage("Error write:" + shell.Folder() + "taken.lst")});
    Save();
    QVERIFY2(script.Finished(), script.Report());
    // The failed save must not have removed or replaced the folder standing in its way.
    QVERIFY(QFileInfo(shell.Folder() + "taken.lst").isDir());
}

QTEST_MAIN(FilesTests)
#include "files_tests.moc"
