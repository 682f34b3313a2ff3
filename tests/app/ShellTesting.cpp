/*
 * Supplies the two halves of a shell test: a fixture that runs the shell in a temporary folder,
 * and a timer-driven script that answers the modal widgets the shell opens. A modal dialog keeps
 * its caller waiting in a nested event loop, so the script has to exist before the action that
 * opens one; its timer still fires in that loop and hands the widget to the next step. Steps are
 * closures made by the factory functions, and they check a widget before answering it. The row
 * helpers aim mouse events at the list.
 */
#include "ShellTesting.h"

#include "QtFrontEnd.h"
#include "Shell.h"
#include "Text.h"

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTableView>

DialogScript::DialogScript(std::vector<DialogStep> list, int pollMilliseconds) : steps(list.begin(), list.end())
{
    connect(&timer, &QTimer::timeout, this, &DialogScript::Poll);
    timer.start(pollMilliseconds);
}

QByteArray DialogScript::Report() const
{
    return QStringLiteral("%1 step(s) left; unexpected: %2").arg(steps.size()).arg(unexpected.join(", ")).toUtf8();
}

void DialogScript::Poll()
{
    // An open popup takes the input ahead of a modal dialog, so it is looked for first.
    QWidget *widget = QApplication::activePopupWidget();
    if (widget == nullptr)
        widget = QApplication::activeModalWidget();
    // A step that waits in the event loop lets the timer fire again while it runs. Comparing with
    // `handled` keeps the same widget from using up a second step.
    if (widget == nullptr || widget == handled || !widget->isVisible())
        return;
    // This is a QPointer, so it turns null if the answer destroys the widget. The code after the
    // step therefore tests `handled` and not `widget`.
    handled = widget;
    if (steps.empty()) {
        // A popup menu usually has no title, so its class name goes into the report instead.
        unexpected.append(widget->windowTitle().isEmpty() ? widget->metaObject()->className() : widget->windowTitle());
    } else {
        // The step is copied and removed before it runs, so a poll nested inside it finds the
        // following step at the front.
        const DialogStep step = steps.front();
        steps.pop_front();
        step(widget);
    }
    // A step that failed a check before answering must not leave the case hanging.
    if (handled && handled->isVisible()) {
        if (auto *dialog = qobject_cast<QDialog *>(handled.data()))
            dialog->reject();
        else
            handled->close();
    }
    // The same popup or dialog may be shown again before the next poll.
    if (handled && !handled->isVisible())
        handled = nullptr;
}

DialogStep AnswerText(const QString &title, const QString &prompt, const QString &defaultText,
                      std::optional<QString> answer)
{
    // Captures by value, since the step runs long after this function has returned. A failed check
    // returns from the step only; Poll then closes the dialog.
    return [=](QWidget *widget) {
        auto *dialog = qobject_cast<QInputDialog *>(widget);
        QVERIFY(dialog != nullptr);
        QCOMPARE(dialog->windowTitle(), title);
        QCOMPARE(dialog->labelText(), prompt);
        QCOMPARE(dialog->textValue(), defaultText);
        auto *edit = dialog->findChild<QLineEdit *>();
        QVERIFY(edit != nullptr);
        // The cursor must stand behind the default text with nothing selected, so typing appends:
        // for "0000" the position is 4.
        QCOMPARE(edit->cursorPosition(), defaultText.size());
        QVERIFY(!edit->hasSelectedText());
        // No answer differs from an empty one: an empty string clears the line and still accepts
        // it with Return.
        if (!answer) {
            QTest::keyClick(edit, Qt::Key_Escape);
            return;
        }
        edit->setText(*answer);
        QTest::keyClick(edit, Qt::Key_Return);
    };
}

DialogStep AcknowledgeMessage(const QString &text)
{
    return [=](QWidget *widget) {
        auto *box = qobject_cast<QMessageBox *>(widget);
        QVERIFY(box != nullptr);
        QCOMPARE(box->windowTitle(), QStringLiteral("Kelvane"));
        QCOMPARE(box->text(), text);
        QCOMPARE(box->icon(), QMessageBox::NoIcon);
        QCOMPARE(box->parentWidget(), MainWindow());
        QCOMPARE(box->buttons().size(), 1);
        QVERIFY(box->button(QMessageBox::Ok) != nullptr);
        box->button(QMessageBox::Ok)->click();
    };
}

DialogStep ChooseFile(const QString &title, const QString &directory, const QString &name)
{
    return [=](QWidget *widget) {
        auto *dialog = qobject_cast<QFileDialog *>(widget);
        QVERIFY(dialog != nullptr);
        QCOMPARE(dialog->windowTitle(), title);
        // absolutePath() ends without a slash, while the expected folder carries one, as Folder()
        // and LastFolder() do.
        QCOMPARE(dialog->directory().absolutePath() + QLatin1Char('/'), directory);
        // The object name belongs to Qt's own file dialog, so this step relies on that dialog and
        // not on a native one.
        auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        QVERIFY(edit != nullptr);
        QVERIFY(edit->text().isEmpty());
        if (name.isEmpty()) {
            dialog->reject();
            return;
        }
        edit->setText(name);
        QTest::keyClick(edit, Qt::Key_Return);
    };
}

DialogStep AnswerIncludeBytes(QMessageBox::StandardButton button)
{
    return [=](QWidget *widget) {
        auto *box = qobject_cast<QMessageBox *>(widget);
        QVERIFY(box != nullptr);
        QCOMPARE(box->windowTitle(), QStringLiteral("Save listing"));
        QCOMPARE(box->text(), QStringLiteral("Include bytes?"));
        QCOMPARE(box->standardButtons(), QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        if (button == QMessageBox::NoButton)
            QTest::keyClick(box, Qt::Key_Escape);
        else
            box->button(button)->click();
    };
}

DialogStep ChoosePopupItem(const QString &text)
{
    return [=](QWidget *widget) {
        auto *menu = qobject_cast<QMenu *>(widget);
        QVERIFY(menu != nullptr);
        // Any other menu that happens to be open fails here.
        QCOMPARE(menu, MarkPopup());
        if (text.isEmpty()) {
            QTest::keyClick(menu, Qt::Key_Escape);
            return;
        }
        for (QAction *action : menu->actions()) {
            if (action->text() == text) {
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
                return;
            }
        }
        QFAIL(qPrintable(QStringLiteral("no popup item ") + text));
    };
}

ShellCase::ShellCase() : previousFolder(QDir::currentPath())
{
    // The initialiser list has already read the old folder, which the destructor needs.
    QDir::setCurrent(directory.path());
}

ShellCase::~ShellCase()
{
    // The shell stops and the process leaves the folder before the `directory` member is
    // destroyed, which deletes the folder with its contents.
    ShutDown();
    QDir::setCurrent(previousFolder);
}

void ShellCase::Start(const std::vector<std::string> &arguments)
{
    // The program's name takes index 0, so the first real argument is at index 1.
    std::vector<std::string> commandLine{"kelvane"};
    commandLine.insert(commandLine.end(), arguments.begin(), arguments.end());
    QVERIFY(StartUp(QtFrontEnd(), commandLine));
    MainWindow()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(MainWindow()));
}

QString ShellCase::Folder() const
{
    return directory.path() + QLatin1Char('/');
}

QString ShellCase::Write(const QString &name, const QByteArray &bytes) const
{
    const QString path = directory.filePath(name);
    // Names may contain subfolders, such as "first/p.prg"; those are created here.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    return path;
}

QByteArray Prg(int loadAddress, const QByteArray &program)
{
    QByteArray bytes;
    // For 0xC000 this appends 00 and then C0.
    bytes.append(static_cast<char>(loadAddress & 0xFF));
    bytes.append(static_cast<char>((loadAddress >> 8) & 0xFF));
    return bytes + program;
}

QByteArray ThirteenRowPrg()
{
    // 5 + 10 + 1 bytes fill C000..C00F. Row 0 is C000, row 1 is C002, rows 2 to 11 are the NOPs
    // and row 12 is the RTS, so row 5 is C008.
    return Prg(0xC000, QByteArray::fromHex("A9058D20D0") + QByteArray(10, '\xEA') + QByteArray::fromHex("60"));
}

std::string Engine(const QString &path)
{
    return QFile::encodeName(path).toStdString();
}

QString Cell(int row, int column)
{
    return QString::fromLatin1(ListingCellText(row, column));
}

QString LastFolder()
{
    return FromEnginePath(LastDirectory());
}

namespace {

QPoint RowCentre(int row)
{
    QTableView *view = ListingView();
    const QModelIndex index = view->model()->index(row, 0);
    // Scrolling comes first, because visualRect gives viewport coordinates for the current scroll
    // position.
    view->scrollTo(index);
    return view->visualRect(index).center();
}

} // namespace

void ClickRow(int row, Qt::KeyboardModifiers modifiers)
{
    QTest::mouseClick(ListingView()->viewport(), Qt::LeftButton, modifiers, RowCentre(row));
}

void RightClickRow(int row)
{
    QWidget *viewport = ListingView()->viewport();
    const QPoint position = RowCentre(row);
    QTest::mousePress(viewport, Qt::RightButton, {}, position);
    QContextMenuEvent request(QContextMenuEvent::Mouse, position, viewport->mapToGlobal(position));
    // The request is delivered synchronously, so cases check the outcome as soon as this function
    // returns.
    QApplication::sendEvent(viewport, &request);
    QTest::mouseRelease(viewport, Qt::RightButton, {}, position);
}

void DoubleClickRow(int row)
{
    QTest::mouseDClick(ListingView()->viewport(), Qt::LeftButton, {}, RowCentre(row));
}
