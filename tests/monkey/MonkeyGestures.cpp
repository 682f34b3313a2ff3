// The monkey's gestures, each made as a user makes it, with the dialogs it opens answered at
// random and what it must do predicted on the shadow.

#include "Monkey.h"

#include "QtFrontEnd.h"
#include "ListingWriter.h"
#include "ProgramLoader.h"
#include "Shell.h"
#include "ShellTesting.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QInputDialog>
#include <QMainWindow>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QUrl>

#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <utility>

namespace {

constexpr int PollMilliseconds = 1;
const QString OpenTitle = QStringLiteral("Please choose file to load");
const QString SaveTitle = QStringLiteral("Please choose file to save");

// An answer to "Starting Address" and the address it means; none for a cancel.
struct AddressAnswer {
    std::optional<QString> typed; // none: Escape
    // The address the prediction takes the text to mean. It may lie outside the address space, as
    // -1 and 0x10000 do: ExpectLoad then expects a refusal, while none means a cancel.
    std::optional<int> start;
};
// An empty text counts as a cancel just as Escape does. "$" marks hex and "%" binary, no prefix is
// decimal, and a leading blank or plus is passed over: "+%1010" is 10. A text that is no number
// stands for 0, so "zz9" loads at 0 rather than being refused.
const AddressAnswer AddressAnswers[] = {
    {"$C000", 0xC000}, {"1000", 1000}, {"%1", 1},     {"", std::nullopt}, {"-1", -1},
    {"$FFFF", 0xFFFF}, {"zz9", 0},     {"0000", 0},   {" $10", 0x10},     {"$10000", 0x10000},
    {"+%1010", 10},    {"$fff0", 0xFFF0}, {std::nullopt, std::nullopt},
};

// A remark typed into the dialog; none for Escape. An empty one changes nothing either.
const std::optional<QString> RemarkAnswers[] = {
    "init", " lead", "   ", "tab\there", QStringLiteral("caf\u00e9"), "x", QString(40, 'w'), "", std::nullopt,
};

// SaveFile passes each through ListingFileName to learn the name on the disk, so the list mixes
// names without a suffix, with the listing's own in either case, and with another one.
const char *const SaveNames[] = {"out", "out.lst", "OUT.LST", "outlst", "out.txt", "keep.lst", "taken"};

struct KeyPress {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
};
// Keys that move or search in the list, and combinations near the shortcuts that must do nothing.
const KeyPress KeyPresses[] = {
    {Qt::Key_Up, {}},           {Qt::Key_Down, {}},          {Qt::Key_PageUp, {}},
    {Qt::Key_PageDown, {}},     {Qt::Key_Home, {}},          {Qt::Key_End, {}},
    {Qt::Key_Down, Qt::ShiftModifier}, {Qt::Key_End, Qt::ShiftModifier}, {Qt::Key_Space, {}},
    {Qt::Key_Return, {}},       {Qt::Key_Enter, {}},         {Qt::Key_Escape, {}},
    {Qt::Key_Tab, {}},          {Qt::Key_Delete, {}},        {Qt::Key_F2, {}},
    {Qt::Key_Menu, {}},         {Qt::Key_C, {}},             {Qt::Key_O, {}},
    {Qt::Key_S, {}},            {Qt::Key_Q, {}},             {Qt::Key_A, Qt::ControlModifier},
    {Qt::Key_C, Qt::ControlModifier}, {Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier},
    {Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier}, {Qt::Key_Q, Qt::ControlModifier | Qt::ShiftModifier},
    {Qt::Key_O, Qt::AltModifier}, {Qt::Key_S, Qt::AltModifier}, {Qt::Key_F, Qt::AltModifier},
};

// Expects a "Kelvane" message with one OK button whose text names `path`, in a wording the
// program chose itself.
DialogStep AcknowledgeRefusal(const QString &path)
{
    // The path is copied into the step, which runs only when the dialog appears, after this
    // function has returned. A failed check leaves the step before the click, so the box is then
    // not answered here.
    return [=](QWidget *widget) {
        auto *box = qobject_cast<QMessageBox *>(widget);
        QVERIFY(box != nullptr);
        QCOMPARE(box->windowTitle(), QStringLiteral("Kelvane"));
        // The second condition rules out a message that is the bare path: some wording must stand
        // before it.
        QVERIFY2(box->text().endsWith(path) && box->text().size() > path.size(), qPrintable(box->text()));
        QCOMPARE(box->icon(), QMessageBox::NoIcon);
        QCOMPARE(box->buttons().size(), 1);
        box->button(QMessageBox::Ok)->click();
    };
}

// Expects the mark popup; picks an item with the right button or clicks beside the popup.
DialogStep PopupByRightButton(const QString &text)
{
    return [=](QWidget *widget) {
        auto *menu = qobject_cast<QMenu *>(widget);
        QVERIFY(menu != nullptr);
        QCOMPARE(menu, MarkPopup());
        // The item is found by its text and clicked at its middle. When no item has that text
        // nothing is clicked, and the popup stays open.
        for (QAction *action : menu->actions())
            if (action->text() == text)
                QTest::mouseClick(menu, Qt::RightButton, {}, menu->actionGeometry(action).center());
    };
}

DialogStep DismissPopupByClickingBeside()
{
    return [](QWidget *widget) {
        auto *menu = qobject_cast<QMenu *>(widget);
        QVERIFY(menu != nullptr);
        QCOMPARE(menu, MarkPopup());
        // The point is in the popup's own coordinates, so it lies 20 pixels left of and above its
        // corner, outside it.
        QTest::mouseClick(menu, Qt::LeftButton, {}, QPoint(-20, -20));
    };
}

} // namespace

// KeyStroke and Shortcut call this before they send a key. Without it a shortcut could stay silent
// merely because the window was inactive.
void Monkey::Activate()
{
    // Without a window manager nothing gives the activation back when a dialog or the popup
    // closes, and the shortcuts act only in the active window. The popup's parent counts as
    // active to QWindow, so the widget's own view is asked.
    if (QApplication::activeWindow() == MainWindow())
        return;
    MainWindow()->activateWindow();
    // Activation is a request that the window system may grant later, hence the wait. Running out
    // of time is only noted in the history: the gesture goes on, and its own checks decide.
    if (!QTest::qWaitFor([] { return QApplication::activeWindow() == MainWindow(); }, 2000))
        Note(QStringLiteral("the window did not become active"));
}

// Mostly the middle of a cell of a row scrolled into view; otherwise anywhere in the list,
// the blank right of the columns and below the rows included. `row` gets the row hit or -1.
QPoint Monkey::RandomPoint(int *row)
{
    QTableView &view = *ListingView();
    QPoint point;
    const int rows = view.model()->rowCount();
    // The row count is tested first because an empty list has no cell to pick: Pick(0) would ask
    // for a number between 0 and -1.
    if (rows > 0 && Chance(75)) {
        const QModelIndex index = view.model()->index(Pick(rows), Pick(ListingColumnCount));
        // Scrolling comes before visualRect, whose rectangle is in viewport coordinates and so
        // depends on the scroll position.
        view.scrollTo(index);
        point = view.visualRect(index).center();
    } else {
        const QRect area = view.viewport()->rect();
        point = QPoint(area.left() + Pick(area.width()), area.top() + Pick(area.height()));
    }
    *row = view.indexAt(point).row();
    return point;
}

// Returns the dialogs in the order they must appear. The shadow's image and range change only on
// the path where the load succeeds; a refusal or a cancel leaves them alone. Call it before the
// gesture is made, since the first selected row is read from the list as it stands then.
std::vector<DialogStep> Monkey::ExpectLoad(const QString &path, const PoolFile *file)
{
    auto refuse = [&](const QString &phrase, bool exact) -> std::vector<DialogStep> {
        return {exact ? AcknowledgeMessage(phrase + path) : AcknowledgeRefusal(path)};
    };
    if (file == nullptr)
        return refuse("Error read:", true);
    // A file whose wording is not fixed is refused even if its refusal text is empty; only the
    // path in the message is then checked.
    if (!file->refusal.isEmpty() || !file->exactWording)
        return refuse(file->refusal, file->exactWording);

    std::vector<DialogStep> steps;
    int start = file->start;
    int end = file->end;
    if (file->raw) {
        const AddressAnswer &answer = PickOf(AddressAnswers);
        steps.push_back(AnswerText("Starting Address", "input address($ for hex)", "0000", answer.typed));
        // A cancel brings a second dialog that says so, and the load ends there.
        if (!answer.start) {
            steps.push_back(AcknowledgeMessage("Cancelled"));
            return steps;
        }
        start = *answer.start;
        end = start + static_cast<int>(file->bytes.size());
        // The end is one past the last byte, so it may equal the size of the address space but not
        // exceed it: 16 bytes at $FFF0 fit, 17 do not. This must be settled before the copy below,
        // which checks nothing itself.
        if (start < 0 || start > 0xFFFF || end > AddressSpaceSize) {
            steps.push_back(AcknowledgeRefusal(path));
            return steps;
        }
    }
    // Only the file's own bytes are overwritten; whatever earlier loads left elsewhere in the
    // image stays expected.
    std::memcpy(expected->addressSpace.data() + start, file->bytes.constData(), static_cast<std::size_t>(file->bytes.size()));
    expected->range = {start, end};
    ExpectRebuild(FirstSelectedRow());
    return steps;
}

// Turns the script's outcome into a gesture's result: empty when every expected dialog came and
// was answered, otherwise the report. Pending events are handled first, so that their effects are
// in place before the script is asked.
QString Monkey::Finish(const DialogScript &script)
{
    QCoreApplication::processEvents();
    return script.Finished() ? QString() : QString::fromUtf8("dialogs: " + script.Report());
}

QString Monkey::Click()
{
    int row;
    const QPoint point = RandomPoint(&row);
    // The empty entry stands twice, so half the clicks are plain and a quarter each hold Ctrl or
    // Shift.
    const Qt::KeyboardModifiers modifiers[] = {{}, {}, Qt::ControlModifier, Qt::ShiftModifier};
    const Qt::KeyboardModifiers modifier = PickOf(modifiers);
    Note(QStringLiteral("click at %1,%2 (row %3) modifiers %4").arg(point.x()).arg(point.y()).arg(row).arg(modifier.toInt()));
    // An empty script: a single click must open no dialog.
    DialogScript script({}, PollMilliseconds);
    QTest::mouseClick(ListingView()->viewport(), Qt::LeftButton, modifier, point);
    return Finish(script);
}

// No key in the table may open a dialog, so the script is empty. The window is activated first, or
// a combination that wrongly acts as a shortcut could go unnoticed.
QString Monkey::KeyStroke()
{
    const KeyPress &stroke = PickOf(KeyPresses);
    Note(QStringLiteral("key %1 modifiers %2").arg(QKeySequence(stroke.key).toString()).arg(stroke.modifiers.toInt()));
    Activate();
    DialogScript script({}, PollMilliseconds);
    QTest::keyClick(ListingView(), stroke.key, stroke.modifiers);
    return Finish(script);
}

QString Monkey::RightClick()
{
    int row;
    const QPoint point = RandomPoint(&row);
    QWidget *viewport = ListingView()->viewport();
    const QPoint global = viewport->mapToGlobal(point);
    // Some window systems ask for the popup after the release, others on the press, and then
    // the popup, holding the mouse, gets the release.
    const bool askedOnRelease = Chance(50);
    // The press comes before the selection is read, because it may itself change which row is
    // selected first.
    QTest::mousePress(viewport, Qt::RightButton, {}, point);
    if (askedOnRelease)
        QTest::mouseRelease(viewport, Qt::RightButton, {}, point);
    // The popup is for the first selected row when the request comes, wherever the pointer is.
    const int first = FirstSelectedRow();
    std::vector<DialogStep> steps;
    QString what = QStringLiteral("right-click at %1,%2 (row %3, first selected %4)%5")
                       .arg(point.x()).arg(point.y()).arg(row).arg(first)
                       .arg(askedOnRelease ? ", asked on release" : "");
    // With nothing selected no popup is expected, and the script stays empty.
    if (first >= 0) {
        const Listing rows = ExpectedRows();
        // The address is taken from the row's address column, by length, and the "$" makes
        // ParseNumber read it as hex.
        expected->selectedAddress = ParseNumber("$" + std::string(rows[static_cast<std::size_t>(first)].adr, AdrTextLength));
        const char *const items[] = {"Mark as code", "Mark as byte", "Mark as word"};
        // Of the six values, 0 marks by the right button, 1 and 2 mark in the usual way, 3 clicks
        // beside the popup, and 4 and 5 press Escape. Half of the popups thus end in a mark.
        const int choice = Pick(6);
        DialogStep step;
        if (choice < 3) {
            const QString item = QString::fromLatin1(items[Pick(3)]);
            what += ", " + item + (choice == 0 ? " by the right button" : "");
            step = choice == 0 ? PopupByRightButton(item) : ChoosePopupItem(item);
            const int address = expected->selectedAddress;
            if (item.endsWith("code")) {
                expected->markMap[static_cast<std::size_t>(address)] = MarkKind::Code;
            } else if (item.endsWith("byte")) {
                expected->markMap[static_cast<std::size_t>(address)] = MarkKind::Byte;
            } else {
                expected->markMap[static_cast<std::size_t>(address)] = MarkKind::Word;
                // A word takes two addresses: the first is marked as word, the second as byte. The
                // second wraps round, so a word at the last address marks address 0 as well.
                expected->markMap[static_cast<std::size_t>((address + 1) % AddressSpaceSize)] = MarkKind::Byte;
            }
            // A mark uses up the selected address, while a dismissed popup leaves it set in the
            // shadow.
            expected->selectedAddress = -1;
            ExpectRebuild(first);
        } else if (choice == 3) {
            what += ", dismissed by a click beside it";
            step = DismissPopupByClickingBeside();
        } else {
            what += ", dismissed by Escape";
            step = ChoosePopupItem(QString());
        }
        if (!askedOnRelease) {
            // The popup opened on the press, so the release reaches it before any choice is made.
            // It falls where the pointer was, converted to the popup's coordinates, and must not
            // pick or close anything by itself. The lambda holds a copy of the earlier step, so it
            // does not call itself.
            step = [global, step](QWidget *popup) {
                QTest::mouseRelease(popup, Qt::RightButton, {}, popup->mapFromGlobal(global));
                step(popup);
            };
        }
        steps.push_back(step);
    }
    Note(what);
    DialogScript script(steps, PollMilliseconds);
    // The request for the popup is sent by hand, after the release or before it as chosen above.
    // The script must already stand, since the popup can hold this call until it is closed.
    QContextMenuEvent request(QContextMenuEvent::Mouse, point, global);
    QApplication::sendEvent(viewport, &request);
    // No popup is there to take the release, so the list gets it; otherwise the button would stay
    // down for the next gesture.
    if (!askedOnRelease && first < 0)
        QTest::mouseRelease(viewport, Qt::RightButton, {}, point);
    return Finish(script);
}

QString Monkey::DoubleClick()
{
    int row;
    const QPoint point = RandomPoint(&row);
    std::vector<DialogStep> steps;
    QString what = QStringLiteral("double-click at %1,%2 (row %3)").arg(point.x()).arg(point.y()).arg(row);
    // The first click selects the row under the pointer alone, or nothing beside the rows.
    if (row >= 0) {
        const std::optional<QString> answer = PickOf(RemarkAnswers);
        what += answer ? ", remark \"" + *answer + "\"" : QStringLiteral(", Escape");
        // The dialog must offer the row's present remark, so this step is built before the shadow
        // takes the new one.
        steps.push_back(AnswerText("Remark", "Add Remark", Latin1(remarks[static_cast<std::size_t>(row)]), answer));
        if (answer && !answer->isEmpty())
            remarks[static_cast<std::size_t>(row)] = answer->toLatin1().toStdString();
    }
    Note(what);
    DialogScript script(steps, PollMilliseconds);
    QWidget *viewport = ListingView()->viewport();
    QTest::mouseClick(viewport, Qt::LeftButton, {}, point);
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, point);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, point);
    QString failure = Finish(script);
    // Looked at only when the dialogs went as expected, so that the first failure is the one
    // reported.
    if (failure.isEmpty() && row >= 0 && FirstSelectedRow() != row)
        failure = QStringLiteral("the remark dialog moved the selection to row %1").arg(FirstSelectedRow());
    return failure;
}

// The script is set up before the key is sent, because a modal dialog can hold the key click until
// it has been answered.
QString Monkey::Shortcut(Qt::Key letter, const std::vector<DialogStep> &steps, const QString &what)
{
    Note(what);
    Activate();
    DialogScript script(steps, PollMilliseconds);
    QTest::keyClick(static_cast<QWidget *>(MainWindow()), letter, Qt::ControlModifier);
    return Finish(script);
}

QString Monkey::OpenFile()
{
    std::vector<DialogStep> steps;
    QString what = QStringLiteral("Ctrl+O");
    if (Chance(15)) {
        what += ", cancelled";
        // A cancel leaves lastDirectory as it was, and the next dialog must start there again.
        steps.push_back(ChooseFile(OpenTitle, lastDirectory, QString()));
    } else {
        const PoolFile *file = &AnyPoolFile();
        // Draws until the open dialog could return the file. The pool must hold at least one such
        // file, or this never ends.
        while (!file->choosable)
            file = &AnyPoolFile();
        what += ", " + file->path;
        steps.push_back(ChooseFile(OpenTitle, lastDirectory, file->path));
        // Keeps the slash, so "/a/b.prg" gives "/a/" and SaveFile can append a bare name. It
        // changes after the step above has taken the old folder, and whether or not the load is
        // then refused.
        lastDirectory = file->path.left(file->path.lastIndexOf('/') + 1);
        for (DialogStep &step : ExpectLoad(file->path, file))
            steps.push_back(step);
    }
    return Shortcut(Qt::Key_O, steps, what);
}

QString Monkey::SaveFile()
{
    std::vector<DialogStep> steps;
    QString what = QStringLiteral("Ctrl+S in ") + lastDirectory;
    if (Chance(15)) {
        what += ", cancelled";
        steps.push_back(ChooseFile(SaveTitle, lastDirectory, QString()));
    } else {
        const QString name = QString::fromLatin1(PickOf(SaveNames));
        const QMessageBox::StandardButton buttons[] = {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel,
                                                       QMessageBox::NoButton};
        const QMessageBox::StandardButton button = PickOf(buttons);
        what += QStringLiteral(", %1, button %2").arg(name).arg(int(button));
        steps.push_back(ChooseFile(SaveTitle, lastDirectory, name));
        steps.push_back(AnswerIncludeBytes(button));
        const QString target = lastDirectory + Latin1(ListingFileName(name.toStdString()));
        // Cancel, and closing the question without a button, write nothing; neither does an empty
        // listing, though the question is still asked.
        const bool writes = (button == QMessageBox::Yes || button == QMessageBox::No) && !ExpectedRows().empty();
        // A folder that already bears the name cannot be written as a file, so an error message is
        // expected and the shadow of the disk stays as it is.
        if (writes && QFileInfo(target).isDir()) {
            steps.push_back(AcknowledgeMessage("Error write:" + target));
        } else if (writes) {
            const std::string text = ListingText(ExpectedRows(), button == QMessageBox::Yes);
            // Keys are relative to the shell's folder. Saving to the same name again replaces the
            // earlier contents, as the file on the disk is replaced.
            disk[QDir(shell.Folder()).relativeFilePath(target)] = QByteArray(text.data(), static_cast<qsizetype>(text.size()));
        }
    }
    return Shortcut(Qt::Key_S, steps, what);
}

QString Monkey::DropFiles()
{
    QList<QUrl> urls;
    std::vector<DialogStep> steps;
    Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
    QString what = QStringLiteral("drop");
    // Web address, move only and two files get one drop in ten each; the other seven drop a single
    // file.
    const int kind = Pick(10);
    if (kind == 0) {
        what += " of a web address";
        urls.append(QUrl(QStringLiteral("https://example.org/a.prg")));
    } else if (kind == 1) {
        // A source that offers only to move its file gets nothing from the list.
        what += " offering a move only of " + pool.front().path;
        urls.append(QUrl::fromLocalFile(pool.front().path));
        actions = Qt::MoveAction;
    } else if (kind == 2) {
        const QString first = AnyPoolFile().path;
        const QString second = AnyPoolFile().path;
        what += " of " + first + " and " + second;
        urls = {QUrl::fromLocalFile(first), QUrl::fromLocalFile(second)};
        // Two files dropped together are expected to be refused as one path, their names joined by
        // a line break, which no file has. Neither of them is loaded.
        steps = ExpectLoad(first + '\n' + second, nullptr);
    } else {
        const PoolFile &file = AnyPoolFile();
        what += " of " + file.path;
        urls.append(QUrl::fromLocalFile(file.path));
        steps = ExpectLoad(file.path, &file);
    }
    Note(what);

    QWidget *viewport = ListingView()->viewport();
    // The events only point to this data, so it must outlive both the drag and the drop.
    QMimeData data;
    data.setUrls(urls);
    const QPoint position(Pick(viewport->width()), Pick(viewport->height()));
    DialogScript script(steps, PollMilliseconds);
    QDragEnterEvent enter(position, actions, &data, Qt::LeftButton, {});
    QApplication::sendEvent(viewport, &enter);
    // The list must take a drag just when its first URL is a local file and copying is allowed,
    // and must then settle on a copy.
    const bool wanted = urls.front().isLocalFile() && (actions & Qt::CopyAction);
    if (enter.isAccepted() != wanted || (wanted && enter.dropAction() != Qt::CopyAction))
        return QStringLiteral("the list took the drag: %1, copy: %2").arg(enter.isAccepted()).arg(enter.dropAction() == Qt::CopyAction);
    // The drop is sent even after a drag that was rightly turned down. Its script is then empty,
    // so a dialog that appears all the same is a failure.
    QDropEvent drop(position, actions, &data, Qt::LeftButton, {});
    QApplication::sendEvent(viewport, &drop);
    return Finish(script);
}
