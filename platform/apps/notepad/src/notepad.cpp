// The Notepad window: its menu bar, its edit child and its commands.
#include "document.h"

#include <apps/notepad.h>
#include <apps/standin.h>

#include <win/module.h>
#include <win/user.h>

#include <string>

namespace apps::notepad {

namespace {

// The identifiers given here come back in WM_COMMAND and are handled in command(); an item added
// here does nothing until it has a case there.
HMENU build_menu_bar()
{
    using win::MenuTemplateItem;
    const win::MenuTemplate bar {
        MenuTemplateItem::submenu("&File", {
            MenuTemplateItem::item("&New", IDM_NEW),
            MenuTemplateItem::separator(),
            MenuTemplateItem::item("E&xit", IDM_EXIT),
        }),
        MenuTemplateItem::submenu("&Edit", {
            MenuTemplateItem::item("&Undo", IDM_UNDO),
            MenuTemplateItem::separator(),
            MenuTemplateItem::item("Cu&t", IDM_CUT),
            MenuTemplateItem::item("&Copy", IDM_COPY),
            MenuTemplateItem::item("&Paste", IDM_PASTE),
            MenuTemplateItem::item("De&lete", IDM_DELETE),
            MenuTemplateItem::separator(),
            MenuTemplateItem::item("Select &All", IDM_SELECTALL),
        }),
        // Searching is not part of the stand-in: the item is there, grayed.
        MenuTemplateItem::submenu("&Search", {
            MenuTemplateItem::item("&Find...", IDM_FIND, MF_STRING | MF_GRAYED),
        }),
        MenuTemplateItem::submenu("&Help", {
            MenuTemplateItem::item("&About Notepad...", IDM_ABOUT),
        }),
    };
    // The menu goes to CreateWindow, and a window destroys the menu attached to it, so nothing
    // here frees it.
    return win::LoadMenuIndirect(bar);
}

// Expects the path as the user gave it, since the message repeats it. LoadError::None shows no
// box.
void show_load_error(HWND hwnd, const std::string& path, LoadError error)
{
    std::string text;
    switch (error) {
    case LoadError::None:
        return;
    case LoadError::NotFound:
        text = "Cannot find the " + path + " file.";
        break;
    case LoadError::TooLarge:
        text = "The " + path + " file is too large for Notepad.\r\n\r\nUse another editor to edit the file.";
        break;
    case LoadError::Unreadable:
        text = "Cannot read the " + path + " file.";
        break;
    }
    MessageBeep(MB_ICONEXCLAMATION);
    MessageBox(hwnd, text.c_str(), "Notepad", MB_OK | MB_ICONEXCLAMATION);
}

// An empty path skips the load, and the default Loaded (no error, no text) then gives an empty,
// untitled window. On an error the edit is left as it was, which is empty at the only call, made
// at start.
void open_file(HWND hwnd, const std::string& path)
{
    const HWND edit = edit_of(hwnd);
    Loaded loaded;
    if (!path.empty())
        loaded = load_document(path);
    if (loaded.error != LoadError::None) {
        show_load_error(hwnd, path, loaded.error);
        SetWindowText(hwnd, caption_for({}).c_str());
        return;
    }
    SetWindowText(edit, loaded.text.c_str());
    SetWindowText(hwnd, caption_for(path).c_str());
}

void command(HWND hwnd, UINT id)
{
    const HWND edit = edit_of(hwnd);
    switch (id) {
    case IDM_NEW:
        SetWindowText(edit, "");
        SetWindowText(hwnd, caption_for({}).c_str());
        break;
    // Posted rather than destroyed here, so Exit takes the same way out as closing the window,
    // after this command has returned.
    case IDM_EXIT:
        PostMessage(hwnd, WM_CLOSE, 0, 0);
        break;
    case IDM_UNDO:
        SendMessage(edit, WM_UNDO, 0, 0);
        break;
    case IDM_CUT:
        SendMessage(edit, WM_CUT, 0, 0);
        break;
    case IDM_COPY:
        SendMessage(edit, WM_COPY, 0, 0);
        break;
    case IDM_PASTE:
        SendMessage(edit, WM_PASTE, 0, 0);
        break;
    case IDM_DELETE:
        SendMessage(edit, WM_CLEAR, 0, 0);
        break;
    case IDM_SELECTALL:
        // This form of EM_SETSEL packs the range into lParam, start in the low word and end in the
        // high word. An end of 0xFFFF lies at or past the end of any text load_document accepts,
        // so everything is selected.
        SendMessage(edit, EM_SETSEL, 0, MAKELPARAM(0, 0xFFFF));
        break;
    case IDM_ABOUT:
        MessageBox(hwnd, "Notepad\r\n\r\nThe text window of this desktop.", "About Notepad", MB_OK | MB_ICONINFORMATION);
        break;
    default:
        break;
    }
}

// WM_CLOSE has no case: DefWindowProc answers it by destroying the window, which brings WM_DESTROY
// and the quit message.
LRESULT notepad_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE: {
        // Created with no size, as fill_client_area sets it below and again on each WM_SIZE.
        const HWND edit = CreateWindow("edit", "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL,
            0, 0, 0, 0, hwnd, static_cast<HMENU>(kEditId), 0, nullptr);
        // Returning -1 from WM_CREATE makes CreateWindow fail, so NotepadWinMain returns 1 instead
        // of running without an edit.
        if (!edit)
            return -1;
        // A limit of 0 asks the edit for the largest it supports; its default limit could be below
        // kLargestFile.
        SendMessage(edit, EM_LIMITTEXT, 0, 0);
        fill_client_area(hwnd, edit_of(hwnd));
        return 0;
    }
    case WM_SIZE:
        fill_client_area(hwnd, edit_of(hwnd));
        return 0;
    // The frame hands the focus on, so that typed keys reach the edit when the window is
    // activated.
    case WM_SETFOCUS:
        SetFocus(edit_of(hwnd));
        return 0;
    case WM_INITMENUPOPUP: {
        // Cut, Copy and Delete need a selection, Paste text on the clipboard.
        const HMENU popup = static_cast<HMENU>(wParam);
        // EM_GETSEL returns the start in the low word and the end in the high word. Equal words
        // mean a bare caret: (2, 2) grays the three items, (0, 13) enables them.
        const LRESULT selection = SendMessage(edit_of(hwnd), EM_GETSEL, 0, 0);
        const bool selected = LOWORD(static_cast<DWORD>(selection)) != HIWORD(static_cast<DWORD>(selection));
        // This runs for whichever popup opens; EnableMenuItem changes nothing in a popup that
        // lacks the identifier, so the popup need not be checked.
        for (UINT id : { IDM_CUT, IDM_COPY, IDM_DELETE })
            EnableMenuItem(popup, id, MF_BYCOMMAND | (selected ? MF_ENABLED : MF_GRAYED));
        EnableMenuItem(popup, IDM_PASTE, MF_BYCOMMAND | (IsClipboardFormatAvailable(CF_TEXT) ? MF_ENABLED : MF_GRAYED));
        return 0;
    }
    case WM_COMMAND:
        // The low word is 0 for a menu command and holds the control's window for a notification,
        // so the edit's own notifications do not reach command().
        if (LOWORD(static_cast<DWORD>(lParam)) == 0)
            command(hwnd, wParam);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

} // namespace

HWND edit_of(HWND notepad) { return GetDlgItem(notepad, kEditId); }

int NotepadWinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int show)
{
    if (!register_class_once(kWindowClass, notepad_proc, CS_GLOBALCLASS | CS_HREDRAW | CS_VREDRAW))
        return 1;
    const HWND hwnd = CreateWindow(kWindowClass, caption_for({}).c_str(), WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
        480, 360, 0, build_menu_bar(), instance, nullptr);
    if (!hwnd)
        return 1;
    ShowWindow(hwnd, show);
    // The file is opened after the window is shown, so an error box has a visible owner. A null
    // command line counts as an empty one.
    open_file(hwnd, file_of_command_line(commandLine ? commandLine : ""));
    SetFocus(edit_of(hwnd));
    return run_message_loop();
}

void register_module() { win::register_module(kModuleName, &NotepadWinMain, win::ModuleHome::Windows); }

} // namespace apps::notepad
