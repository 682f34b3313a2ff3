#include "Shell.h"

#include "Dialogs.h"
#include "ListingView.h"
#include "ListingWriter.h"
#include "ProgramLoader.h"
#include "Text.h"

#ifdef KELVANE_DISPLAY_FONT
#include "DisplayFont.h"
#endif

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QDropEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QTableView>
#include <QUrl>

#include <algorithm>
#include <memory>
#include <new>
#include <span>

namespace {

constexpr int ClientWidth = 640;
constexpr int ClientHeight = 480;

struct MenuItem {
    const char *text;
    Command command;
    QKeyCombination shortcut;
};
constexpr MenuItem FileMenuItems[] = {
    {"Open\tCtrl+O", CmdOpen, Qt::CTRL | Qt::Key_O},
    {"Save\tCtrl+S", CmdSave, Qt::CTRL | Qt::Key_S},
    {"Quit\tCtrl+Q", CmdQuit, Qt::CTRL | Qt::Key_Q},
};
constexpr MenuItem MarkPopupItems[] = {
    {"Mark as code", CmdMarkCode, {}},
    {"Mark as byte", CmdMarkByte, {}},
    {"Mark as word", CmdMarkWord, {}},
};

// The list's gestures and drops, taken at its viewport before the view's own handling so
// that none of them does anything but the command it stands for.
class ListingEvents : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

struct Shell {
    std::unique_ptr<ProgramState> state;
    QMainWindow *window = nullptr;
    QTableView *view = nullptr;
    QMenu *markPopup = nullptr;
    QString lastDirectory;
    bool fontInstalled = false;
};
Shell TheShell;

// Dropped local files as full paths; anything that is not a local file is no path to load.
QStringList DroppedPaths(const QMimeData *data)
{
    QStringList paths;
    if (data == nullptr || !data->hasUrls())
        return paths;
    for (const QUrl &url : data->urls())
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    return paths;
}

bool ListingEvents::eventFilter(QObject *, QEvent *event)
{
    switch (event->type()) {
    case QEvent::ContextMenu: {
        // The popup answers the mouse only; the menu key is a key stroke in the list.
        auto *menuEvent = static_cast<QContextMenuEvent *>(event);
        if (menuEvent->reason() == QContextMenuEvent::Mouse)
            OpenMarkPopup(menuEvent->globalPos());
        return true;
    }
    case QEvent::MouseButtonDblClick:
        if (static_cast<QMouseEvent *>(event)->button() != Qt::LeftButton)
            return false;
        EditRemark();
        return true;
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto *drag = static_cast<QDropEvent *>(event);
        if (DroppedPaths(drag->mimeData()).isEmpty() || !(drag->possibleActions() & Qt::CopyAction)) {
            drag->ignore();
        } else {
            drag->setDropAction(Qt::CopyAction);
            drag->accept();
        }
        return true;
    }
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        const QStringList paths = DroppedPaths(drop->mimeData());
        if (paths.isEmpty() || !(drop->possibleActions() & Qt::CopyAction)) {
            drop->ignore();
            return true;
        }
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        // Loaded once the drop has ended, so the source is not kept waiting on our dialogs.
        const std::string path = ToEnginePath(paths.join(QLatin1Char('\n')));
        QMetaObject::invokeMethod(qApp, [path] { LoadAndList(path); }, Qt::QueuedConnection);
        return true;
    }
    default:
        return false;
    }
}

QIcon ApplicationIcon()
{
    QIcon icon;
    icon.addFile(QStringLiteral(":/icons/kelvane-16.png"), QSize(16, 16));
    icon.addFile(QStringLiteral(":/icons/kelvane-32.png"), QSize(32, 32));
    return icon;
}

// Centred on the screen, but never past its left or top edge.
void PlaceCentred(QWidget &window)
{
    const QScreen *screen = window.screen() != nullptr ? window.screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return;
    const QRect available = screen->availableGeometry();
    const QSize size = window.frameGeometry().size();
    window.move(available.x() + std::max(0, (available.width() - size.width()) / 2),
                available.y() + std::max(0, (available.height() - size.height()) / 2));
}

void AddItems(QMenu &menu, std::span<const MenuItem> items, bool deliverOnTrigger)
{
    for (const MenuItem &item : items) {
        QAction *action = menu.addAction(QString::fromLatin1(item.text));
        action->setData(static_cast<int>(item.command));
        if (item.shortcut != QKeyCombination())
            action->setShortcut(QKeySequence(item.shortcut));
        if (deliverOnTrigger)
            QObject::connect(action, &QAction::triggered, action, [command = item.command] { RunCommand(command); });
    }
}

QString WorkingDirectory()
{
    QString directory = QDir::toNativeSeparators(QDir::currentPath());
    if (!directory.endsWith(QDir::separator()))
        directory += QDir::separator();
    return directory;
}

LoaderDialogs WindowDialogs()
{
    return {
        [](std::string_view title, std::string_view prompt, std::string_view defaultText) {
            return ToEngineText(AskText(TheShell.window, FromEngineText(title), FromEngineText(prompt),
                                        FromEngineText(defaultText)));
        },
        // The messages end in a path, so they read in the file system's encoding.
        [](const std::string &message) { ShowMessage(TheShell.window, FromEnginePath(message)); },
    };
}

void Open()
{
    const QString path = ChooseFileToLoad(TheShell.window, TheShell.lastDirectory);
    if (path.isEmpty())
        return;
    const qsizetype lastSeparator = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    TheShell.lastDirectory = path.left(lastSeparator + 1);
    LoadAndList(ToEnginePath(path));
}

bool HasDisplay()
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    bool platformNamed = false;
    for (const char *variable : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        platformNamed = platformNamed || !qEnvironmentVariableIsEmpty(variable);
    return platformNamed;
#else
    return true;
#endif
}

} // namespace

bool StartUp(const std::vector<std::string> &arguments)
{
    TheShell.state.reset(new (std::nothrow) ProgramState());
    if (!TheShell.state)
        return false;

    auto *window = new QMainWindow(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                                Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                                                Qt::WindowCloseButtonHint);
    TheShell.window = window;
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->setWindowTitle(QStringLiteral("Kelvane"));
    window->setWindowIcon(ApplicationIcon());

    QTableView *view = CreateListingView(window);
    TheShell.view = view;
    view->setFixedSize(ClientWidth, ClientHeight);
    window->setCentralWidget(view);
    view->viewport()->setAcceptDrops(true);
    view->viewport()->installEventFilter(new ListingEvents(view));

#ifdef KELVANE_DISPLAY_FONT
    InstallDisplayFont(view);
    FitRowsToFont(*view);
    TheShell.fontInstalled = true;
#endif

    TheShell.markPopup = new QMenu(window);
    AddItems(*TheShell.markPopup, MarkPopupItems, false);

    QMenu *fileMenu = window->menuBar()->addMenu(QStringLiteral("File"));
    AddItems(*fileMenu, FileMenuItems, true);

    window->setFixedSize(window->sizeHint());
    // Once before showing, from the window's own size, and again once the frame is known.
    PlaceCentred(*window);
    window->show();
    PlaceCentred(*window);

    TheShell.lastDirectory = WorkingDirectory();
    if (arguments.size() > 1)
        LoadAndList(arguments[1]);
    return true;
}

void ShutDown()
{
#ifdef KELVANE_DISPLAY_FONT
    if (TheShell.fontInstalled)
        RemoveDisplayFont();
#endif
    TheShell.fontInstalled = false;
    TheShell.state.reset();
    delete TheShell.window;
    TheShell = Shell();
}

int RunKelvane(int argc, char **argv)
{
    // Without a display the toolkit would abort; the window simply cannot be opened then.
    if (!HasDisplay())
        return 0;
    QApplication application(argc, argv);
    if (StartUp(std::vector<std::string>(argv, argv + argc)))
        QApplication::exec();
    ShutDown();
    return 0;
}

void RunCommand(int command)
{
    switch (command) {
    case CmdOpen:
        Open();
        break;
    case CmdSave:
        SaveListing();
        break;
    case CmdQuit:
        QCoreApplication::quit();
        break;
    case CmdMarkCode:
        ApplyMark(MarkKind::Code);
        break;
    case CmdMarkByte:
        ApplyMark(MarkKind::Byte);
        break;
    case CmdMarkWord:
        ApplyMark(MarkKind::Word);
        break;
    default:
        break;
    }
}

void LoadAndList(const std::string &path)
{
    if (LoadProgramFile(*TheShell.state, path, WindowDialogs()))
        BuildListing(*TheShell.view, *TheShell.state);
}

void SaveListing()
{
    const QString name = ChooseFileToSave(TheShell.window, TheShell.lastDirectory);
    if (name.isEmpty())
        return;
    const IncludeBytesAnswer answer = AskIncludeBytes(TheShell.window);
    if (answer == IncludeBytesAnswer::Cancel)
        return;
    SaveListingFile(ToEnginePath(name), ListingModelOf(*TheShell.view).Rows(), answer == IncludeBytesAnswer::Yes,
                    WindowDialogs().showMessage);
}

void OpenMarkPopup(const QPoint &globalPosition)
{
    const int row = ListingFirstSelectedRow(*TheShell.view);
    if (row < 0)
        return;
    std::string address = "$";
    address += ListingCellText(*TheShell.view, row, ColumnAdr);
    TheShell.state->selectedAddress = ParseNumber(address);
    if (const QAction *chosen = TheShell.markPopup->exec(globalPosition - QPoint(1, 1)))
        RunCommand(chosen->data().toInt());
}

void ApplyMark(MarkKind kind)
{
    ProgramState &state = *TheShell.state;
    if (state.selectedAddress == -1)
        return;
    SetMark(state.markMap, state.selectedAddress, kind);
    state.selectedAddress = -1;
    BuildListing(*TheShell.view, state);
}

void EditRemark()
{
    QTableView &view = *TheShell.view;
    const int row = ListingFirstSelectedRow(view);
    if (row < 0)
        return;
    const QString current = FromEngineText(ListingCellText(view, row, ColumnRemark));
    const QString answer = AskText(TheShell.window, QStringLiteral("Remark"), QStringLiteral("Add Remark"), current);
    if (answer.isEmpty())
        return;
    ListingSetCellText(view, row, ColumnRemark, ToEngineText(answer));
}

ProgramState &State()
{
    return *TheShell.state;
}

QMainWindow *MainWindow()
{
    return TheShell.window;
}

QTableView *ListingView()
{
    return TheShell.view;
}

QMenu *MarkPopup()
{
    return TheShell.markPopup;
}

QString LastDirectory()
{
    return TheShell.lastDirectory;
}
