#pragma once
// Drives a window of another program from outside, as its user would: key strokes and mouse
// clicks sent as input, waiting for what they open, the text and class of a control, and
// memory in the program's process for the list messages whose parameters point into it.

#include <windows.h>

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <string>

// True once `condition` holds, polled until the time is up; false where it never did.
bool WaitFor(const std::function<bool()> &condition, int milliseconds = 5000);
// A while for the program to act on what it was sent.
void Settle();
std::wstring Text(HWND window);
std::wstring ClassOf(HWND window);
std::wstring Wide(const std::string &text);

// ---- Input, as the user gives it --------------------------------------------------------------

enum class Button { Left, Right };

void SendKeys(std::initializer_list<WORD> held, WORD key);
void MoveTo(POINT screen);
void Hold(WORD virtualKey, bool down);
// `times` clicks in quick succession at the point; two make a double-click.
void Click(POINT screen, Button button = Button::Left, int times = 1, bool control = false);
POINT Centre(const RECT &rect);

// ---- Memory in the program, for the list messages that carry pointers ---------------------------

struct RemoteBlock {
    HANDLE process = nullptr;
    void *address = nullptr;
};

RemoteBlock Allocate(HANDLE process, std::size_t size);
void Release(RemoteBlock block);
void Put(RemoteBlock block, const void *data, std::size_t size, std::size_t offset = 0);
void Get(RemoteBlock block, void *data, std::size_t size, std::size_t offset = 0);
