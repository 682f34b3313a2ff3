/*
 * Builds the main window and fills the FrontEnd table through which the shell drives it. Control
 * runs both ways: the shell calls the table's functions, while the event filter and the File
 * menu's actions call the shell with commands and dropped paths. Both sides meet in TheWindow,
 * whose pointers the list and window functions use unchecked, so createWindow has to come before
 * them. Texts and paths change their encoding here, on the way in and on the way out.
 */
#include "QtFrontEnd.h"

#include "Dialogs.h"
#include "ListingView.h"
#include "Shell.h"
#include "Text.h"

#ifdef KELVANE_DISPLAY_FONT
#include "DisplayFont.h"
#endif

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QTableView>
#include <QUrl>

#include <algorithm>
#include <span>

namespace {

// Plain pointers that own nothing: the view and the popup are children of the window and are
// deleted with it.
struct Window {
    QMainWindow *window = nullptr;
    QTableView *view = nullptr;
    QMenu *markPopup = nullptr;
};
Window TheWindow;

// The list's gestures and drops, taken at its viewport before the view's own handling so
// that none of them does anything but the command it stands for.
class ListingEvents : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

// Dropped local files as full paths; anything that is not a local file is no path to load.
std::vector<std::string> DroppedPaths(const QMimeData *data)
{
    std::vector<std::string> paths;
    // No data or no URLs gives an empty list, which the drag and drop cases take as a refusal.
    if (data == nullptr || !data->hasUrls())
        return paths;
    for (const QUrl &url : data->urls())
        if (url.isLocalFile())
            paths.push_back(ToEnginePath(url.toLocalFile()));
    return paths;
}

// True ends the event here; false passes it on to the view's own handling.
bool ListingEvents::eventFilter(QObject *, QEvent *event)
{
    switch (event->type()) {
    case QEvent::ContextMenu: {
        // The popup answers the mouse only; the menu key is a key stroke in the list.
        auto *menuEvent = static_cast<QContextMenuEvent *>(event);
        // Any other reason is swallowed as well, without a popup.
        if (menuEvent->reason() == QContextMenuEvent::Mouse)
            OpenMarkPopup({menuEvent->globalPos().x(), menuEvent->globalPos().y()});
        return true;
    }
    case QEvent::MouseButtonDblClick:
        if (static_cast<QMouseEvent *>(event)->button() != Qt::LeftButton)
            return false;
        EditRemark();
        return true;
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // Qt derives the enter and move events from QDropEvent, so one cast serves both.
        auto *drag = static_cast<QDropEvent *>(event);
        // A drag needs at least one local file and a source that permits copying. A refused one is
        // consumed too, or the view could still answer it.
        if (DroppedPaths(drag->mimeData()).empty() || !(drag->possibleActions() & Qt::CopyAction)) {
            drag->ignore();
        } else {
            // Forced to copy, because a source told "move" may delete its files afterwards.
            drag->setDropAction(Qt::CopyAction);
            drag->accept();
        }
        return true;
    }
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        // Taken out as strings now: the queued call below runs after the event and its mime data
        // are gone.
        const std::vector<std::string> paths = DroppedPaths(drop->mimeData());
        if (paths.empty() || !(drop->possibleActions() & Qt::CopyAction)) {
            drop->ignore();
            return true;
        }
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        // Loaded once the drop has ended, so the source is not kept waiting on our dialogs.
        QMetaObject::invokeMethod(qApp, [paths] { DropFiles(paths); }, Qt::QueuedConnection);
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
    // With 1920 available, a window 1000 wide is moved in by 460; one 2000 wide would get -40,
    // which becomes 0.
    window.move(available.x() + std::max(0, (available.width() - size.width()) / 2),
                available.y() + std::max(0, (available.height() - size.height()) / 2));
}

// The popup's items are added without delivery, since TrackMarkPopup returns the choice; connected
// as well, they would also run the command from inside exec().
void AddItems(QMenu &menu, std::span<const MenuItem> items, bool deliverOnTrigger)
{
    for (const MenuItem &item : items) {
        QAction *action = menu.addAction(QString::fromLatin1(item.text));
        // TrackMarkPopup reads the command back from here.
        action->setData(static_cast<int>(item.command));
        // Zero stands for no shortcut; a key of 'S' becomes Ctrl+S.
        if (item.key != 0)
            action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key(item.key)));
        if (deliverOnTrigger)
            QObject::connect(action, &QAction::triggered, action, [command = item.command] { RunCommand(command); });
    }
}

bool MakeWindow()
{
    auto *window = new QMainWindow(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                                Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                                                Qt::WindowCloseButtonHint);
    TheWindow.window = window;
    // Closing only hides the window, so the pointers in TheWindow hold until DestroyWindow deletes
    // it.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->setWindowTitle(QString::fromLatin1(WindowTitle));
    window->setWindowIcon(ApplicationIcon());

    QTableView *view = CreateListingView(window);
    TheWindow.view = view;
    view->setFixedSize(ClientWidth, ClientHeight);
    window->setCentralWidget(view);
    // In a scroll area the viewport, not the view, receives mouse and drop events, so both the
    // drop setting and the filter belong there.
    view->viewport()->setAcceptDrops(true);
    view->viewport()->installEventFilter(new ListingEvents(view));
    return true;
}

// Without KELVANE_DISPLAY_FONT this does nothing, and the list keeps the font it has.
void InstallFont()
{
#ifdef KELVANE_DISPLAY_FONT
    InstallDisplayFont(TheWindow.view);
    // CreateListingView measured the rows with the earlier font.
    FitRowsToFont(*TheWindow.view);
#endif
}

void RemoveFont()
{
#ifdef KELVANE_DISPLAY_FONT
    RemoveDisplayFont();
#endif
}

void MakeMenus()
{
    TheWindow.markPopup = new QMenu(TheWindow.window);
    AddItems(*TheWindow.markPopup, MarkPopupItems, false);
    QMenu *fileMenu = TheWindow.window->menuBar()->addMenu(QString::fromLatin1(FileMenuTitle));
    AddItems(*fileMenu, FileMenuItems, true);
}

void ShowCentred()
{
    QMainWindow &window = *TheWindow.window;
    // The hint adds the menu bar to the fixed-size list, so the menus must have been made by now.
    window.setFixedSize(window.sizeHint());
    // Once before showing, from the window's own size, and again once the frame is known.
    PlaceCentred(window);
    window.show();
    PlaceCentred(window);
}

void RunEventLoop()
{
    QApplication::exec();
}

void Quit()
{
    QCoreApplication::quit();
}

void DestroyWindow()
{
    // Takes the view, its model, the event filter and the popup along; the reset that follows
    // leaves no dangling pointers.
    delete TheWindow.window;
    TheWindow = Window();
}

// Opens a model reset that RowsChanged must close; the rows may be replaced only between the two.
void RowsChanging()
{
    ListingModelOf(*TheWindow.view).BeginRowsChange();
}

// The count is not needed: after the reset the view asks the model for it again.
void RowsChanged(int)
{
    ListingModelOf(*TheWindow.view).EndRowsChange();
}

void CellChanged(int row, int column)
{
    ListingModelOf(*TheWindow.view).CellChanged(row, column);
}

int FirstSelectedRow()
{
    return ListingFirstSelectedRow(*TheWindow.view);
}

void SelectRow(int row)
{
    ListingSelectRow(*TheWindow.view, row);
}

// A cancelled dialog gives an empty path, and it stays empty through the conversion.
std::string ChooseFileToLoad(const FileDialogRequest &request)
{
    return ToEnginePath(ChooseFile(TheWindow.window, request, false));
}

std::string ChooseFileToSave(const FileDialogRequest &request)
{
    return ToEnginePath(ChooseFile(TheWindow.window, request, true));
}

// Cancelling and confirming an empty field both return empty text, so the caller cannot tell them
// apart.
std::string AskTextLine(std::string_view title, std::string_view prompt, std::string_view defaultText)
{
    return ToEngineText(
        AskText(TheWindow.window, FromEngineText(title), FromEngineText(prompt), FromEngineText(defaultText)));
}

void Message(std::string_view caption, const std::string &text)
{
    // The messages end in a path, so they read in the file system's encoding.
    ShowMessage(TheWindow.window, FromEngineText(caption), FromEnginePath(text));
}

BoxAnswer YesNoCancel(std::string_view caption, std::string_view text)
{
    return AskYesNoCancel(TheWindow.window, FromEngineText(caption), FromEngineText(text));
}

int TrackMarkPopup(ScreenPoint topLeft)
{
    // Blocks until the popup closes; null means it was dismissed without a choice.
    const QAction *chosen = TheWindow.markPopup->exec(QPoint(topLeft.x, topLeft.y));
    return chosen != nullptr ? chosen->data().toInt() : NoCommand;
}

} // namespace

FrontEnd QtFrontEnd()
{
    // Designated initialisers must keep the order in which FrontEnd declares its members.
    return {
        .createWindow = MakeWindow,
        .installDisplayFont = InstallFont,
        .removeDisplayFont = RemoveFont,
        .createMenus = MakeMenus,
        .showWindow = ShowCentred,
        .runEventLoop = RunEventLoop,
        .quit = Quit,
        .destroyWindow = DestroyWindow,
        .listRowsChanging = RowsChanging,
        .listRowsChanged = RowsChanged,
        .listCellChanged = CellChanged,
        .listFirstSelectedRow = FirstSelectedRow,
        .listSelectRow = SelectRow,
        .chooseFileToLoad = ChooseFileToLoad,
        .chooseFileToSave = ChooseFileToSave,
        .askText = AskTextLine,
        .showMessage = Message,
        .askYesNoCancel = YesNoCancel,
        .trackMarkPopup = TrackMarkPopup,
    };
}

// Null before MakeWindow and again after DestroyWindow, as are the two below.
QMainWindow *MainWindow()
{
    return TheWindow.window;
}

QTableView *ListingView()
{
    return TheWindow.view;
}

QMenu *MarkPopup()
{
    return TheWindow.markPopup;
}
