#pragma once
// The Win32 front end's dialogs and boxes: the common file dialogs, the text input, built from a
// template in memory, and the message boxes, each owned by the window given.

#include "FrontEnd.h"

#include <windows.h>

#include <string>
#include <string_view>

// The controls of the text-input dialog.
constexpr WORD TextInputPromptId = 200;
constexpr WORD TextInputEditId = 201;

// The path chosen in the open (or the save) dialog; empty where it was cancelled.
std::string ChooseFile(HWND owner, const FileDialogRequest &request, bool forSaving);

// The line typed into the text input, which opens with `defaultText`; empty where it was
// cancelled.
std::string AskTextLine(HINSTANCE instance, HWND owner, std::string_view title, std::string_view prompt,
                        std::string_view defaultText);

void ShowMessage(HWND owner, std::string_view caption, const std::string &text);
BoxAnswer AskYesNoCancel(HWND owner, std::string_view caption, std::string_view text);
