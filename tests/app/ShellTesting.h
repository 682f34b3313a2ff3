#pragma once
// Drives the real main window in tests: starts and stops the shell around each case in a
// working folder of its own, and answers the modal dialogs and popups it opens, checking
// their titles and texts on the way.

#include <QByteArray>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QWidget;

using DialogStep = std::function<void(QWidget *)>;

// Answers the next modal dialogs or popups, one step each, in order. A dialog that no step is
// left for is refused and its title noted, so "nothing is asked" can be checked.
class DialogScript : public QObject {
public:
    // A run of thousands of dialogs may look for them more often than every 10 ms.
    explicit DialogScript(std::vector<DialogStep> steps = {}, int pollMilliseconds = 10);
    bool Finished() const { return steps.empty() && unexpected.isEmpty(); }
    // What went wrong, for the failure message.
    QByteArray Report() const;
    QStringList unexpected;

private:
    void Poll();
    std::deque<DialogStep> steps;
    QPointer<QWidget> handled;
    QTimer timer;
};

// Expects the one-line input with this title, prompt and default text; answers it with
// `answer`, or cancels it with Escape when there is none.
DialogStep AnswerText(const QString &title, const QString &prompt, const QString &defaultText,
                      std::optional<QString> answer);
// Expects a "Kelvane" message box over the main window with this text and one OK button.
DialogStep AcknowledgeMessage(const QString &text);
// Expects the file dialog with this title in this folder; types `name` into it and accepts, or
// cancels when `name` is empty.
DialogStep ChooseFile(const QString &title, const QString &directory, const QString &name);
// Expects "Include bytes?"; presses `button`, or closes the box with Escape for NoButton.
DialogStep AnswerIncludeBytes(QMessageBox::StandardButton button);
// Expects the mark popup; clicks the item with this text, or dismisses it when it is empty.
DialogStep ChoosePopupItem(const QString &text);

// A working folder per case; the shell starts in it, so LastDirectory is this folder. The shell
// is shut down when the case ends.
class ShellCase {
public:
    ShellCase();
    ~ShellCase();
    // Starts the shell with these command-line arguments after the program's name.
    void Start(const std::vector<std::string> &arguments = {});
    QString Folder() const; // with a trailing "/"
    QString Write(const QString &name, const QByteArray &bytes) const;
    QTemporaryDir directory;

private:
    QString previousFolder;
};

// A PRG file's bytes: the load address, low byte first, then the program.
QByteArray Prg(int loadAddress, const QByteArray &program);
// Thirteen rows at $C000: LDA #$05, STA $D020, ten NOPs at C005..C00E, RTS at C00F.
QByteArray ThirteenRowPrg();

std::string Engine(const QString &path);
QString Cell(int row, int column);
// LastDirectory as the dialogs show it.
QString LastFolder();
// Clicks a row of the list, with modifiers for Ctrl- and Shift-selection.
void ClickRow(int row, Qt::KeyboardModifiers modifiers = {});
// A right-click on the row: the press, then the context menu request the window system sends.
void RightClickRow(int row);
void DoubleClickRow(int row);
