// The main window as the user meets it: its shape, its list, its menus and shortcuts, and
// the two ways out.

#include "QtFrontEnd.h"
#include "Shell.h"
#include "ShellTesting.h"

#include <QApplication>
#include <QHeaderView>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTableView>

// Drives the front end through its window with synthetic clicks and keys and reads back what the
// widgets hold. Each test builds its own ShellCase and starts it before asking for MainWindow,
// ListingView or a row. Where dialogs matter, a DialogScript is built before the input is sent and
// asked afterwards whether it finished. A slot whose name ends in _data supplies the rows for the
// slot of the same name, which runs once per row.
class WindowTests : public QObject {
    Q_OBJECT
private slots:
    void WindowIsFixedAndCentredWithTitleAndIcon();
    void ListHasFourLeftAlignedColumnsAndNoRows();
    void ListSelectsWholeRowsAndKeepsThemOrdered();
    void MenuAndPopupHoldTheirItems();
    void ShortcutsActLikeTheMenu_data();
    void ShortcutsActLikeTheMenu();
    void MenuItemOpensTheDialogWhenClicked();
    void QuitAndCloseEndTheLoopWithoutAsking_data();
    void QuitAndCloseEndTheLoopWithoutAsking();
};

void WindowTests::WindowIsFixedAndCentredWithTitleAndIcon()
{
    ShellCase shell;
    shell.Start();
    QMainWindow *window = MainWindow();
    QCOMPARE(window->windowTitle(), QStringLiteral("Kelvane"));
    // The list is 640 by 480 and the menu bar comes on top, so a bar 22 pixels high would give a
    // window 502 high. The bar's height depends on style and font, which is why it is measured
    // here.
    QCOMPARE(ListingView()->geometry(), QRect(0, window->menuBar()->height(), 640, 480));
    QCOMPARE(window->minimumSize(), window->maximumSize());
    QCOMPARE(window->size(), QSize(640, 480 + window->menuBar()->height()));
    QVERIFY(!(window->windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(window->windowFlags() & Qt::WindowMinimizeButtonHint);
    QVERIFY(window->windowFlags() & Qt::WindowCloseButtonHint);

    const QList<QSize> iconSizes = window->windowIcon().availableSizes();
    QVERIFY(iconSizes.contains(QSize(16, 16)));
    QVERIFY(iconSizes.contains(QSize(32, 32)));

    const QRect screen = window->screen()->availableGeometry();
    const QRect frame = window->frameGeometry();
    // Centres are whole pixels, so an odd remainder can leave them one apart. The outer frame is
    // compared, title bar included, not the client area.
    QVERIFY(qAbs(frame.center().x() - screen.center().x()) <= 1);
    QVERIFY(qAbs(frame.center().y() - screen.center().y()) <= 1);
    QCOMPARE(LastFolder(), shell.Folder());
}

void WindowTests::ListHasFourLeftAlignedColumnsAndNoRows()
{
    ShellCase shell;
    shell.Start();
    QTableView *view = ListingView();
    QHeaderView *header = view->horizontalHeader();
    QVERIFY(header->isVisible());
    QVERIFY(!header->sectionsMovable());
    QCOMPARE(header->count(), 4);
    const QStringList titles{"Adr", "Byte", "Code", "Remark"};
    const QList<int> widths{60, 120, 160, 200};
    for (int column = 0; column < 4; ++column) {
        QCOMPARE(view->model()->headerData(column, Qt::Horizontal).toString(), titles[column]);
        QCOMPARE(header->sectionSize(column), widths[column]);
        // The role may carry a vertical flag as well; the mask leaves only the horizontal part to
        // compare.
        QCOMPARE(view->model()->headerData(column, Qt::Horizontal, Qt::TextAlignmentRole).value<Qt::Alignment>() &
                     Qt::AlignHorizontal_Mask,
                 Qt::AlignLeft);
    }
    QCOMPARE(view->frameShadow(), QFrame::Sunken);
    QCOMPARE(ListingRowCount(), 0);
    QCOMPARE(ListingFirstSelectedRow(), -1);
    QVERIFY(view->viewport()->acceptDrops());
}

void WindowTests::ListSelectsWholeRowsAndKeepsThemOrdered()
{
    ShellCase shell;
    shell.Start({Engine(shell.Write("p.prg", ThirteenRowPrg()))});
    QTableView *view = ListingView();
    QCOMPARE(ListingRowCount(), 13);

    ClickRow(9);
    // Row 5 is clicked after row 9 yet comes out first: the lowest selected row counts, not the
    // order of clicks.
    ClickRow(5, Qt::ControlModifier);
    QCOMPARE(ListingFirstSelectedRow(), 5);
    QCOMPARE(view->selectionModel()->selectedRows().size(), 2);
    QCOMPARE(view->selectionModel()->selectedIndexes().size(), 8); // all four cells of both rows
    ClickRow(2, Qt::ShiftModifier);
    QCOMPARE(ListingFirstSelectedRow(), 2);

    // Clicking the header sorts nothing; the walk order stays.
    QTest::mouseClick(view->horizontalHeader()->viewport(), Qt::LeftButton, {},
                      QPoint(view->horizontalHeader()->sectionPosition(0) + 10, view->horizontalHeader()->height() / 2));
    QCOMPARE(Cell(0, ColumnAdr), QStringLiteral("C000"));
    // Thirteen rows span sixteen addresses because some rows take more than one byte, so the last
    // row, 12, starts at C00F and not at C00C.
    QCOMPARE(Cell(12, ColumnAdr), QStringLiteral("C00F"));

    // The highlight does not fade while the focus is elsewhere.
    const QPalette palette = view->palette();
    QCOMPARE(palette.brush(QPalette::Inactive, QPalette::Highlight), palette.brush(QPalette::Active, QPalette::Highlight));
}

void WindowTests::MenuAndPopupHoldTheirItems()
{
    ShellCase shell;
    shell.Start();
    const QList<QAction *> menus = MainWindow()->menuBar()->actions();
    QCOMPARE(menus.size(), 1);
    QCOMPARE(menus[0]->text(), QStringLiteral("File"));

    struct Item {
        QString text;
        int command;
        QKeySequence shortcut;
    };
    // The text after the tab is only what the menu shows; the key that works is the action's own
    // shortcut, so both are checked and must be changed together. The command number travels in
    // the action's data.
    const QList<Item> fileItems{{"Open\tCtrl+O", CmdOpen, QKeySequence(Qt::CTRL | Qt::Key_O)},
                                {"Save\tCtrl+S", CmdSave, QKeySequence(Qt::CTRL | Qt::Key_S)},
                                {"Quit\tCtrl+Q", CmdQuit, QKeySequence(Qt::CTRL | Qt::Key_Q)}};
    const QList<QAction *> file = menus[0]->menu()->actions();
    QCOMPARE(file.size(), fileItems.size());
    for (int i = 0; i < file.size(); ++i) {
        QCOMPARE(file[i]->text(), fileItems[i].text);
        QCOMPARE(file[i]->data().toInt(), fileItems[i].command);
        QCOMPARE(file[i]->shortcut(), fileItems[i].shortcut);
    }

    const QStringList popupTexts{"Mark as code", "Mark as byte", "Mark as word"};
    const QList<QAction *> popup = MarkPopup()->actions();
    QCOMPARE(popup.size(), popupTexts.size());
    for (int i = 0; i < popup.size(); ++i) {
        QCOMPARE(popup[i]->text(), popupTexts[i]);
        // The three mark commands must be numbered one after another in popup order: code, byte
        // and word are CmdMarkCode plus 0, 1 and 2.
        QCOMPARE(popup[i]->data().toInt(), CmdMarkCode + i);
    }
}

void WindowTests::ShortcutsActLikeTheMenu_data()
{
    // QFETCH finds a column by this name and needs the same type, hence the conversions of key and
    // modifiers in the rows.
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QString>("dialogTitle"); // empty: nothing may open

    QTest::newRow("Ctrl+O opens") << int(Qt::Key_O) << Qt::KeyboardModifiers(Qt::ControlModifier)
                                  << "Please choose file to load";
    QTest::newRow("Ctrl+S saves") << int(Qt::Key_S) << Qt::KeyboardModifiers(Qt::ControlModifier)
                                  << "Please choose file to save";
    QTest::newRow("Ctrl+Shift+O does nothing")
        << int(Qt::Key_O) << Qt::KeyboardModifiers(Qt::ControlModifier | Qt::ShiftModifier) << QString();
    QTest::newRow("Ctrl+Alt+S does nothing")
        << int(Qt::Key_S) << Qt::KeyboardModifiers(Qt::ControlModifier | Qt::AltModifier) << QString();
    QTest::newRow("O in the list does nothing") << int(Qt::Key_O) << Qt::KeyboardModifiers() << QString();
    QTest::newRow("Return in the list does nothing") << int(Qt::Key_Return) << Qt::KeyboardModifiers() << QString();
    QTest::newRow("menu key in the list does nothing") << int(Qt::Key_Menu) << Qt::KeyboardModifiers() << QString();
}

void WindowTests::ShortcutsActLikeTheMenu()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QString, dialogTitle);
    ShellCase shell;
    shell.Start({Engine(shell.Write("p.prg", ThirteenRowPrg()))});
    ClickRow(3);

    std::vector<DialogStep> steps;
    if (!dialogTitle.isEmpty())
        steps.push_back(ChooseFile(dialogTitle, shell.Folder(), QString()));
    // Built before the key is sent, so the script is in place when the dialog opens. With no steps
    // it expects no dialog.
    DialogScript script(steps);
    QTest::keyClick(ListingView(), Qt::Key(key), modifiers);
    // The menu key asks for a context menu by keyboard, as the window system would.
    if (key == Qt::Key_Menu) {
        QContextMenuEvent request(QContextMenuEvent::Keyboard, QPoint(5, 5), ListingView()->viewport()->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(ListingView()->viewport(), &request);
    }
    // A dialog that should not open sends no signal to wait for, so a fixed time is given for a
    // late one to appear.
    QTest::qWait(50);
    QVERIFY2(script.Finished(), script.Report());
    QCOMPARE(ListingRowCount(), 13);
}

void WindowTests::MenuItemOpensTheDialogWhenClicked()
{
    ShellCase shell;
    shell.Start();
    QMenuBar *bar = MainWindow()->menuBar();
    QMenu *file = bar->actions()[0]->menu();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(bar->actions()[0]).center());
    // The menu has to be on screen before its item can be clicked; actionGeometry is only
    // meaningful once the menu is laid out.
    QTRY_VERIFY(file->isVisible());

    DialogScript script({ChooseFile("Please choose file to load", shell.Folder(), QString())});
    QTest::mouseClick(file, Qt::LeftButton, {}, file->actionGeometry(file->actions()[0]).center());
    QTRY_VERIFY(script.Finished());
    QCOMPARE(LastFolder(), shell.Folder());
}

void WindowTests::QuitAndCloseEndTheLoopWithoutAsking_data()
{
    QTest::addColumn<bool>("byShortcut");
    QTest::newRow("Ctrl+Q") << true;
    QTest::newRow("close request") << false;
}

void WindowTests::QuitAndCloseEndTheLoopWithoutAsking()
{
    QFETCH(bool, byShortcut);
    ShellCase shell;
    shell.Start({Engine(shell.Write("p.prg", ThirteenRowPrg()))});
    DialogScript script;
    // A zero timer fires only once exec is running; a quit sent before that would have no loop to
    // end.
    QTimer::singleShot(0, [byShortcut] {
        if (byShortcut)
            QTest::keyClick(static_cast<QWidget *>(MainWindow()), Qt::Key_Q, Qt::ControlModifier);
        else
            MainWindow()->close();
    });
    // Should neither way end the loop, this one does, so the case fails instead of hanging.
    QTimer fallback;
    // The timer lives on the stack, so it is gone when the case returns and cannot end the loop of
    // the next one. Exit code 1 is what makes the comparison with 0 fail.
    fallback.setSingleShot(true);
    QObject::connect(&fallback, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    fallback.start(5000);
    QCOMPARE(QApplication::exec(), 0);
    QVERIFY2(script.Finished(), script.Report());
}

// Makes the QApplication and runs the slots. The include after it is needed because the Q_OBJECT
// class is defined in this source file.
QTEST_MAIN(WindowTests)
#include "window_tests.moc"
