// The dialog manager: modal dialog boxes built from dialog templates that a
// program carries, their controls addressed by identifier, and EndDialog.
//
// A dialog is a top-level window of the class "#32770" whose procedure is
// the dialog manager's own: it hands every message to the program's dialog
// procedure first and does the default work when that answers FALSE
// (WM_CLOSE becomes WM_COMMAND IDCANCEL, DM_GETDEFID names the default push
// button). DialogBox creates the window hidden with its controls, sends
// WM_INITDIALOG (lParam: the caller's value), shows it, disables the owner
// and runs the modal loop until EndDialog; Enter presses the default push
// button, Escape IDCANCEL, Tab moves between the controls with WS_TABSTOP.
//
// On a desktop whose driver draws nothing, a dialog that waits for a person
// is answered from the answer script like a form: its template name is the
// form name, its fields are its controls by decimal identifier (an edit's
// text, a check box's 0/1/2, a list box's selected index, a combo box's
// text or, for a drop-down list, its index), and the answer names a push
// button by its text (without '&'), by its identifier, or by OK, Cancel,
// Yes, No, Abort, Retry, Ignore:
//
//     dialog name="SKIP" answer="Install All"
//     dialog name="DIR_SELECT" field.101=c:\velmora answer=OK   (quoted values take \ escapes)
//
// Without an entry the default push button is pressed, then Cancel; a
// dialog that still does not end is ended with IDCANCEL.
#pragma once

#include <win/user.h>

#include <string>
#include <vector>

using DLGPROC = BOOL (*)(HWND, UINT, WPARAM, LPARAM);

namespace win {

// Coordinates in dialog units: a quarter of the system font's average
// character width horizontally, an eighth of its height vertically.
struct DialogItemTemplate {
    std::string class_name; // "button", "edit", "listbox", "combobox", "static"
    std::string text;
    int id { -1 };
    DWORD style { WS_VISIBLE };
    int x { 0 };
    int y { 0 };
    int cx { 0 };
    int cy { 0 };
};

struct DialogTemplate {
    std::string caption;
    DWORD style { WS_POPUP | WS_CAPTION | WS_SYSMENU };
    int x { 0 };
    int y { 0 };
    int cx { 0 };
    int cy { 0 };
    std::vector<DialogItemTemplate> items;
};

// Makes `name` a dialog resource of a module (DialogBox(instance, name, ...)).
void register_dialog_resource(HINSTANCE instance, const std::string& name, DialogTemplate dialog);

// The dialog procedure's own data, kept with the dialog while it exists
// (set it at WM_INITDIALOG from the lParam it was started with); nullptr
// for a window that is no dialog.
void set_dialog_data(HWND dialog, void* data);
void* dialog_data(HWND dialog);

} // namespace win

// The result EndDialog gave, or -1 when the dialog could not be made (no
// such template, or the window could not be created).
int DialogBox(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc);
int DialogBoxParam(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc, LPARAM initParam);
// `name` is what the answer script knows the dialog by.
int DialogBoxIndirectParam(HINSTANCE instance, const win::DialogTemplate& dialog, const std::string& name, HWND owner,
    DLGPROC proc, LPARAM initParam);
// Ends a dialog of DialogBox once its procedure returns; FALSE for a window that is no dialog.
BOOL EndDialog(HWND dialog, int result);
// The default processing of a dialog's messages.
LRESULT DefDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Dialog units to pixels.
BOOL MapDialogRect(HWND dialog, RECT* rect);
DWORD GetDialogBaseUnits();
