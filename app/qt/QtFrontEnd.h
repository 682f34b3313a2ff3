#pragma once
// The Qt front end: the main window, its list, menus, shortcuts, drops, dialogs and popup,
// turning Qt's events into the shell's commands.

#include "FrontEnd.h"

class QMainWindow;
class QMenu;
class QTableView;

FrontEnd QtFrontEnd();

// What the front end made; valid between StartUp and ShutDown.
QMainWindow *MainWindow();
QTableView *ListingView();
QMenu *MarkPopup();
