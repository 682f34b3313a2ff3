#pragma once
// The program's shell: the state it owns from start-up to shutdown, the listing rows the window
// shows, and the commands the window's menus, shortcuts and gestures deliver. It knows no
// toolkit; a front end (FrontEnd.h) gives it the window, the dialogs and the popup.

#include "AddressSpace.h"
#include "FrontEnd.h"
#include "Listing.h"

#include <string>
#include <string_view>
#include <vector>

// Creates the state and, through `frontEnd`, the window; loads the file named by arguments[1]
// (arguments[0] is the program), if any. False when the state or the window could not be
// made; nothing is left behind then.
bool StartUp(const FrontEnd &frontEnd, const std::vector<std::string> &arguments);
// Undoes StartUp; safe to call when it failed or never ran.
void ShutDown();
// The whole program: start-up, the event loop, shutdown. Always 0.
int RunKelvane(const FrontEnd &frontEnd, const std::vector<std::string> &arguments);

// Command numbers outside 0 to 5 are ignored.
void RunCommand(int command);

void LoadAndList(const std::string &path);
// Files dropped on the list, in the order the drop delivers them: loaded as one path, joined
// by line feeds, exactly as the loader is given a single file.
void DropFiles(const std::vector<std::string> &paths);
void SaveListing();
// A right-click in the list, with the pointer where the click was.
void OpenMarkPopup(ScreenPoint pointer);
void ApplyMark(MarkKind kind);
void EditRemark();

// The list operations the commands rely on, over the rows the shell holds for the window.
int ListingRowCount();
// Empty for a row or column that does not exist.
std::string ListingCellText(int row, int column);
void ListingSetCellText(int row, int column, std::string_view text);
// The lowest selected row number, or -1.
int ListingFirstSelectedRow();
// Only this row selected, focused and scrolled into view; none for -1 or a row past the end.
void ListingSelectRow(int row);
// Rebuilds every row from the state and selects again the row at the position that was
// first selected before; all remarks are gone afterwards.
void BuildListing();

// What start-up made; valid between StartUp and ShutDown.
ProgramState &State();
const Listing &ShownRows();
// The folder the open and save dialogs show first, ending in the platform's separator.
const std::string &LastDirectory();
