#pragma once
// The program's shell: the state it owns from start-up to shutdown, the main window with its
// list, menus and shortcuts, and the commands they deliver.

#include "AddressSpace.h"

#include <QString>
#include <QPoint>

#include <string>
#include <vector>

class QMainWindow;
class QMenu;
class QTableView;

// One number space for the File menu, the shortcuts and the mark popup.
enum Command : int { CmdOpen = 0, CmdSave = 1, CmdQuit = 2, CmdMarkCode = 3, CmdMarkByte = 4, CmdMarkWord = 5 };

// Creates the state and the window and loads the file named by arguments[1] (arguments[0] is
// the program), if any. False when
// the state or the window could not be made; nothing is left behind then.
bool StartUp(const std::vector<std::string> &arguments);
// Undoes StartUp; safe to call when it failed or never ran.
void ShutDown();
// The whole program: start-up, the event loop, shutdown. Always 0.
int RunKelvane(int argc, char **argv);

// Command numbers outside 0 to 5 are ignored.
void RunCommand(int command);

void LoadAndList(const std::string &path);
void SaveListing();
void OpenMarkPopup(const QPoint &globalPosition);
void ApplyMark(MarkKind kind);
void EditRemark();

// What start-up made; valid between StartUp and ShutDown.
ProgramState &State();
QMainWindow *MainWindow();
QTableView *ListingView();
QMenu *MarkPopup();
QString LastDirectory();
