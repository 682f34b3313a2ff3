#include "Win32Dialogs.h"

#include "WideText.h"

#include <commdlg.h>

#include <vector>

namespace {

// Posted by the text input to itself once it is shown, when nothing moves the caret any more.
constexpr UINT PlaceCaretMessage = WM_APP + 1;
// Long enough for any path Windows can hand over.
constexpr DWORD PathBufferLength = 32768;

// The text input's template: a prompt, a one-line field, OK and Cancel, in dialog units.
struct DialogControl {
    DWORD style;
    short x, y, cx, cy;
    WORD id;
    WORD windowClass; // the predefined class atoms: 0x0080 button, 0x0081 edit, 0x0082 static
    const wchar_t *text;
};
constexpr DialogControl TextInputControls[] = {
    {WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 7, 7, 206, 9, TextInputPromptId, 0x0082, L""},
    {WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 7, 19, 206, 12, TextInputEditId, 0x0081, L""},
    {WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 109, 38, 50, 14, IDOK, 0x0080, L"OK"},
    {WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 163, 38, 50, 14, IDCANCEL, 0x0080, L"Cancel"},
};
constexpr short TextInputWidth = 220;
constexpr short TextInputHeight = 59;

void PutWord(std::vector<WORD> &out, WORD value)
{
    out.push_back(value);
}

void PutDword(std::vector<WORD> &out, DWORD value)
{
    out.push_back(LOWORD(value));
    out.push_back(HIWORD(value));
}

void PutText(std::vector<WORD> &out, const wchar_t *text)
{
    for (; *text != L'\0'; ++text)
        out.push_back(static_cast<WORD>(*text));
    out.push_back(0);
}

// A DLGTEMPLATE and its items, each item starting on a DWORD boundary.
std::vector<WORD> TextInputTemplate()
{
    std::vector<WORD> out;
    PutDword(out, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER);
    PutDword(out, 0);
    PutWord(out, static_cast<WORD>(std::size(TextInputControls)));
    for (const short value : {short(0), short(0), TextInputWidth, TextInputHeight})
        PutWord(out, static_cast<WORD>(value));
    PutWord(out, 0); // no menu
    PutWord(out, 0); // the standard dialog class
    PutText(out, L""); // the title is set when it opens
    PutWord(out, 8);
    PutText(out, L"MS Shell Dlg");
    for (const DialogControl &control : TextInputControls) {
        if (out.size() % 2 != 0)
            out.push_back(0);
        PutDword(out, control.style);
        PutDword(out, 0);
        for (const short value : {control.x, control.y, control.cx, control.cy})
            PutWord(out, static_cast<WORD>(value));
        PutWord(out, control.id);
        PutWord(out, 0xFFFF);
        PutWord(out, control.windowClass);
        PutText(out, control.text);
        PutWord(out, 0); // no creation data
    }
    return out;
}

struct TextInput {
    std::wstring title;
    std::wstring prompt;
    std::wstring text; // the default going in, the answer coming out
};

INT_PTR CALLBACK TextInputProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto *input = reinterpret_cast<TextInput *>(GetWindowLongPtrW(dialog, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG: {
        input = reinterpret_cast<TextInput *>(lParam);
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        SetWindowTextW(dialog, input->title.c_str());
        SetDlgItemTextW(dialog, TextInputPromptId, input->prompt.c_str());
        SetDlgItemTextW(dialog, TextInputEditId, input->text.c_str());
        SendDlgItemMessageW(dialog, TextInputEditId, EM_LIMITTEXT, 0, 0);
        SetFocus(GetDlgItem(dialog, TextInputEditId));
        // The dialog manager selects the whole field whenever it gives it the focus, showing
        // the dialog included; the caret is put after the text once that is over.
        PostMessageW(dialog, PlaceCaretMessage, 0, 0);
        return FALSE;
    }
    case PlaceCaretMessage: {
        const LRESULT length = GetWindowTextLengthW(GetDlgItem(dialog, TextInputEditId));
        SendDlgItemMessageW(dialog, TextInputEditId, EM_SETSEL, static_cast<WPARAM>(length), length);
        return TRUE;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            HWND edit = GetDlgItem(dialog, TextInputEditId);
            input->text.assign(static_cast<std::size_t>(GetWindowTextLengthW(edit)) + 1, L'\0');
            input->text.resize(static_cast<std::size_t>(
                GetWindowTextW(edit, input->text.data(), static_cast<int>(input->text.size()))));
            EndDialog(dialog, IDOK);
            return TRUE;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        return FALSE;
    default:
        return FALSE;
    }
}

} // namespace

std::string ChooseFile(HWND owner, const FileDialogRequest &request, bool forSaving)
{
    // The filter is the label and the pattern, each ended by a zero, and one more zero.
    std::wstring filter = FromEngineText(request.filterLabel);
    filter += L'\0';
    filter += FromEngineText(request.filterPattern);
    filter += L'\0';
    const std::wstring title = FromEngineText(request.title);
    const std::wstring directory = FromEnginePath(request.directory);
    std::wstring path(PathBufferLength, L'\0');

    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof(dialog);
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = filter.c_str();
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = path.data();
    dialog.nMaxFile = PathBufferLength;
    dialog.lpstrInitialDir = directory.c_str();
    dialog.lpstrTitle = title.c_str();
    // The folder must exist, the file need not; nothing is asked before a file is replaced, no
    // extension is added, and the working directory stays where it was.
    dialog.Flags = OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    const BOOL chosen = forSaving ? GetSaveFileNameW(&dialog) : GetOpenFileNameW(&dialog);
    if (!chosen)
        return {};
    return ToEnginePath(path.c_str());
}

std::string AskTextLine(HINSTANCE instance, HWND owner, std::string_view title, std::string_view prompt,
                        std::string_view defaultText)
{
    TextInput input{FromEngineText(title), FromEngineText(prompt), FromEngineText(defaultText)};
    const std::vector<WORD> form = TextInputTemplate();
    const INT_PTR result =
        DialogBoxIndirectParamW(instance, reinterpret_cast<LPCDLGTEMPLATEW>(form.data()), owner,
                                TextInputProcedure, reinterpret_cast<LPARAM>(&input));
    if (result != IDOK)
        return {};
    return ToEngineText(input.text);
}

void ShowMessage(HWND owner, std::string_view caption, const std::string &text)
{
    // The messages end in a path, so they read in the file system's encoding.
    MessageBoxW(owner, FromEnginePath(text).c_str(), FromEngineText(caption).c_str(), MB_OK);
}

BoxAnswer AskYesNoCancel(HWND owner, std::string_view caption, std::string_view text)
{
    switch (MessageBoxW(owner, FromEngineText(text).c_str(), FromEngineText(caption).c_str(), MB_YESNOCANCEL)) {
    case IDYES:
        return BoxAnswer::Yes;
    case IDNO:
        return BoxAnswer::No;
    default:
        return BoxAnswer::Cancel;
    }
}
