/*
 * Sends keyboard and mouse events through SendInput, reads windows with messages, and copies bytes
 * into and out of another process. Click is built from MoveTo and Hold, while SendKeys queues a
 * whole chord itself; both act on the real desktop, so the target must already be in the
 * foreground or under the pointer. A remote block goes from Allocate through Put, a message and
 * Get to Release, and stays allocated until then.
 */
#include "WindowDriver.h"

#include <chrono>
#include <iterator>
#include <thread>
#include <vector>

bool WaitFor(const std::function<bool()> &condition, int milliseconds)
{
    // The condition is tested before the clock, so it runs at least once even with a limit of
    // zero, and a success found late still counts.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

void Settle()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
}

std::wstring Text(HWND window)
{
    // The system carries WM_GETTEXT between processes itself, so a local buffer will do here. The
    // text is cut at 4095 characters.
    wchar_t text[4096] = {};
    SendMessageW(window, WM_GETTEXT, 4096, reinterpret_cast<LPARAM>(text));
    return text;
}

std::wstring ClassOf(HWND window)
{
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
}

std::wstring Wide(const std::string &text)
{
    return std::wstring(text.begin(), text.end());
}

// ---- Input, as the user gives it --------------------------------------------------------------

void SendKeys(std::initializer_list<WORD> held, WORD key)
{
    std::vector<INPUT> inputs;
    auto add = [&inputs](WORD virtualKey, DWORD flags) {
        INPUT input{};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = virtualKey;
        input.ki.dwFlags = flags;
        inputs.push_back(input);
    };
    for (const WORD modifier : held)
        add(modifier, 0);
    add(key, 0);
    add(key, KEYEVENTF_KEYUP);
    for (auto modifier = std::rbegin(held); modifier != std::rend(held); ++modifier)
        add(*modifier, KEYEVENTF_KEYUP);
    // One call keeps the chord together: other input cannot fall between its events. Ctrl and
    // Shift with O make six, the modifiers going up in reverse order.
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

void MoveTo(POINT screen)
{
    INPUT input{};
    input.type = INPUT_MOUSE;
    // Absolute positions span 65536 units, and the 1 makes up for rounding down: on a screen 800
    // wide, x = 7 gives 573, which scales back to 6.99, while 574 gives 7.01.
    input.mi.dx = MulDiv(screen.x, 65536, GetSystemMetrics(SM_CXSCREEN)) + 1;
    input.mi.dy = MulDiv(screen.y, 65536, GetSystemMetrics(SM_CYSCREEN)) + 1;
    input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    SendInput(1, &input, sizeof(INPUT));
}

void Hold(WORD virtualKey, bool down)
{
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = virtualKey;
    input.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
    SendInput(1, &input, sizeof(INPUT));
}

void Click(POINT screen, Button button, int times, bool control)
{
    MoveTo(screen);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    if (control)
        Hold(VK_CONTROL, true);
    for (int time = 0; time < times; ++time) {
        INPUT inputs[2] = {};
        inputs[0].type = inputs[1].type = INPUT_MOUSE;
        inputs[0].mi.dwFlags = button == Button::Left ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_RIGHTDOWN;
        inputs[1].mi.dwFlags = button == Button::Left ? MOUSEEVENTF_LEFTUP : MOUSEEVENTF_RIGHTUP;
        SendInput(2, inputs, sizeof(INPUT));
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    if (control)
        Hold(VK_CONTROL, false);
}

POINT Centre(const RECT &rect)
{
    return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

// ---- Memory in the program, for the list messages that carry pointers ---------------------------

RemoteBlock Allocate(HANDLE process, std::size_t size)
{
    return {process, VirtualAllocEx(process, nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE)};
}

void Release(RemoteBlock block)
{
    // MEM_RELEASE demands a size of zero and frees the whole block.
    VirtualFreeEx(block.process, block.address, 0, MEM_RELEASE);
}

void Put(RemoteBlock block, const void *data, std::size_t size, std::size_t offset)
{
    WriteProcessMemory(block.process, static_cast<char *>(block.address) + offset, data, size, nullptr);
}

void Get(RemoteBlock block, void *data, std::size_t size, std::size_t offset)
{
    ReadProcessMemory(block.process, static_cast<char *>(block.address) + offset, data, size, nullptr);
}
