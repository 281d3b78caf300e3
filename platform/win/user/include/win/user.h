// The user layer of the platform stand-in: windows and their classes, the
// per-task message queues, timers, system message hooks, menus, the built-in
// controls, message boxes, the clipboard and dropped files.
//
// All state lives in one service of the desktop and in each task's locals,
// guarded by the scheduler's baton: call these functions from a task (or
// while holding a BatonScope). A task gives the baton up only inside the
// message waits (GetMessage, PeekMessage, WaitMessage, a SendMessage to
// another task's window), so a task that never waits keeps every other task
// from running.
//
// Failure values follow the platform: 0 / FALSE for handles and flags,
// -1 where the platform documents it (menu queries, LB_ERR, CB_ERR).
//
// When a task ends, its windows, timers, hooks and loose menus go with it;
// its windows are then freed without calling their procedures, since the
// task's code and objects are gone.
#pragma once

#include <win/display.h>
#include <win/messages.h>
#include <win/types.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
using HOOKPROC = LRESULT (*)(int code, WPARAM wParam, LPARAM lParam);
using TIMERPROC = void (*)(HWND, UINT message, UINT idTimer, DWORD time);
using WNDENUMPROC = BOOL (*)(HWND, LPARAM);
using HHOOK = DWORD;

struct MSG {
    HWND hwnd { 0 };
    UINT message { 0 };
    WPARAM wParam { 0 };
    LPARAM lParam { 0 };
    DWORD time { 0 };
    POINT pt;
};
using LPMSG = MSG*;

struct WNDCLASS {
    UINT style { 0 };
    WNDPROC lpfnWndProc { nullptr };
    int cbClsExtra { 0 };
    int cbWndExtra { 0 };
    HINSTANCE hInstance { 0 };
    HICON hIcon { 0 };
    HANDLE hCursor { 0 };
    HANDLE hbrBackground { 0 };
    LPCSTR lpszMenuName { nullptr };
    LPCSTR lpszClassName { nullptr };
};

// lParam of WM_NCCREATE and WM_CREATE points to this (see win::pointer_from).
struct CREATESTRUCT {
    void* lpCreateParams { nullptr };
    HINSTANCE hInstance { 0 };
    HMENU hMenu { 0 };
    HWND hwndParent { 0 };
    int cy { 0 };
    int cx { 0 };
    int y { 0 };
    int x { 0 };
    LONG style { 0 };
    LPCSTR lpszName { nullptr };
    LPCSTR lpszClass { nullptr };
    DWORD dwExStyle { 0 };
};

// lParam of a WH_CALLWNDPROC hook points to this; the hook may change it.
struct CWPSTRUCT {
    LPARAM lParam { 0 };
    WPARAM wParam { 0 };
    UINT message { 0 };
    HWND hwnd { 0 };
};

namespace win {

// Pointers in lParam. LPARAM keeps its 32 bits, so a pointer travels as a
// 32-bit token of the desktop's pointer table: lparam_from(p) gives the
// token (0 for nullptr), pointer_from<T>(token) the pointer again, nullptr
// for 0 or a token no longer valid. Tokens stay valid for a long while
// (the table is a large ring), long enough for any sent message or hook call.
LPARAM lparam_from(const void* pointer);
void* pointer_target(LPARAM token);
template <class T>
T* pointer_from(LPARAM token) { return static_cast<T*>(pointer_target(token)); }

} // namespace win

// ---- Window classes ----
ATOM RegisterClass(const WNDCLASS* wc);
BOOL UnregisterClass(LPCSTR className, HINSTANCE instance);
BOOL GetClassInfo(HINSTANCE instance, LPCSTR className, WNDCLASS* wc);
int GetClassName(HWND hwnd, LPSTR buffer, int maxCount);

// ---- Windows ----
// menuOrId is a top-level window's menu bar or a child's control identifier.
// DestroyWindow destroys the owned windows first, then sends WM_DESTROY to the
// window while its children still exist, destroys the children, and ends
// with WM_NCDESTROY; the handle then names nothing for a long while.
HWND CreateWindow(LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width, int height,
    HWND parent, HMENU menuOrId, HINSTANCE instance, void* param);
HWND CreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
    int height, HWND parent, HMENU menuOrId, HINSTANCE instance, void* param);
BOOL DestroyWindow(HWND hwnd);
LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
BOOL IsWindow(HWND hwnd);
HWND GetDesktopWindow();

HWND GetParent(HWND hwnd);
HWND SetParent(HWND child, HWND newParent);
HWND GetWindow(HWND hwnd, UINT relation);
HWND GetTopWindow(HWND parent);
HWND GetNextWindow(HWND hwnd, UINT relation);
BOOL IsChild(HWND parent, HWND hwnd);
HWND GetLastActivePopup(HWND owner);
HTASK GetWindowTask(HWND hwnd);

int GetWindowText(HWND hwnd, LPSTR buffer, int maxCount);
int GetWindowTextLength(HWND hwnd);
BOOL SetWindowText(HWND hwnd, LPCSTR text);

BOOL EnableWindow(HWND hwnd, BOOL enable); // returns TRUE when it was disabled before
BOOL IsWindowEnabled(HWND hwnd);
BOOL ShowWindow(HWND hwnd, int command);    // returns TRUE when it was visible before
BOOL IsWindowVisible(HWND hwnd);
BOOL IsIconic(HWND hwnd);
BOOL IsZoomed(HWND hwnd);
BOOL OpenIcon(HWND hwnd); // restores a minimised window

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
BOOL BringWindowToTop(HWND hwnd);
BOOL GetWindowRect(HWND hwnd, RECT* rect);
BOOL GetClientRect(HWND hwnd, RECT* rect);
BOOL ClientToScreen(HWND hwnd, POINT* point);
BOOL ScreenToClient(HWND hwnd, POINT* point);
int GetSystemMetrics(int index);
// Per cent of the system's window, menu and drawing resources still free.
UINT GetFreeSystemResources(UINT which);
BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);
BOOL UpdateWindow(HWND hwnd);

LONG GetWindowLong(HWND hwnd, int index);
LONG SetWindowLong(HWND hwnd, int index, LONG value);
WORD GetWindowWord(HWND hwnd, int index);
// The position of a window's horizontal (SB_HORZ) or vertical (SB_VERT)
// scroll bar; SetScrollPos returns the one before.
int GetScrollPos(HWND hwnd, int bar);
int SetScrollPos(HWND hwnd, int bar, int position, BOOL redraw);
WORD SetWindowWord(HWND hwnd, int index, WORD value);
// Replaces the window procedure and returns the old one (subclassing).
WNDPROC SubclassWindow(HWND hwnd, WNDPROC proc);

HWND GetDlgItem(HWND dialog, int id);
int GetDlgCtrlID(HWND hwnd);
LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);
BOOL SetDlgItemText(HWND dialog, int id, LPCSTR text);
int GetDlgItemText(HWND dialog, int id, LPSTR buffer, int maxCount);
BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned);
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned);
BOOL CheckDlgButton(HWND dialog, int id, UINT check);
UINT IsDlgButtonChecked(HWND dialog, int id);
BOOL CheckRadioButton(HWND dialog, int firstId, int lastId, int checkId);

// Top-level windows in Z order, topmost first; the callback returns FALSE to stop.
BOOL EnumWindows(WNDENUMPROC proc, LPARAM lParam);
BOOL EnumTaskWindows(HTASK task, WNDENUMPROC proc, LPARAM lParam);
BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam);
// A top-level window by class and/or title (nullptr matches any), ignoring case.
HWND FindWindow(LPCSTR className, LPCSTR windowName);

HWND SetFocus(HWND hwnd);
HWND GetFocus();
// The next (or, with previous, the preceding) visible, enabled child of
// the dialog with WS_TABSTOP after `control` in Z order, wrapping around;
// from 0 the first (or last). 0 when the dialog has none.
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
HWND SetActiveWindow(HWND hwnd);
HWND GetActiveWindow();

UINT RegisterWindowMessage(LPCSTR name);

// ---- Keyboard and mouse state ----
// High bit (0x8000) while the key is down, low bit toggled at each press
// (Caps Lock on). The state changes as the driver reports the input.
INT16 GetKeyState(int virtualKey);
BOOL GetCursorPos(POINT* point); // screen coordinates
BOOL SetCursorPos(int x, int y);
// While a window has the capture, the mouse input goes to it wherever it is.
HWND SetCapture(HWND hwnd); // returns the window that had it
void ReleaseCapture();
HWND GetCapture();

// ---- Resources: strings, icons and cursors of a module ----
// A module's resources are registered by the module (win::register_*);
// instance 0 holds the system's own icons (IDI_*) and cursors (IDC_*).
// The same resource loads as the same handle each time; LoadIcon and
// LoadCursor answer 0 for one that does not exist.
int LoadString(HINSTANCE instance, UINT id, LPSTR buffer, int maxCount); // length copied, 0 when none
HICON LoadIcon(HINSTANCE instance, LPCSTR name);
HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name);
HCURSOR SetCursor(HCURSOR cursor); // the one shown before
// Class words: the class's icon (GCW_HICON) and cursor (GCW_HCURSOR).
WORD GetClassWord(HWND hwnd, int index);
WORD SetClassWord(HWND hwnd, int index, WORD value);

inline const LPCSTR IDI_APPLICATION = MAKEINTRESOURCE(32512);
inline const LPCSTR IDI_HAND = MAKEINTRESOURCE(32513);
inline const LPCSTR IDI_QUESTION = MAKEINTRESOURCE(32514);
inline const LPCSTR IDI_EXCLAMATION = MAKEINTRESOURCE(32515);
inline const LPCSTR IDI_ASTERISK = MAKEINTRESOURCE(32516);
inline const LPCSTR IDC_ARROW = MAKEINTRESOURCE(32512);
inline const LPCSTR IDC_IBEAM = MAKEINTRESOURCE(32513);
inline const LPCSTR IDC_WAIT = MAKEINTRESOURCE(32514);
inline const LPCSTR IDC_CROSS = MAKEINTRESOURCE(32515);

namespace win {

// Makes a string, icon or cursor a resource of a module (a library
// registers its own under its module handle). A name is a text or
// MAKEINTRESOURCE(number).
void register_string_resource(HINSTANCE instance, UINT id, std::string text);
void register_icon_resource(HINSTANCE instance, LPCSTR name);
void register_cursor_resource(HINSTANCE instance, LPCSTR name);
// The name an icon or cursor was loaded by ("HOOK_25", "#32512"), empty for none.
std::string resource_name(HANDLE iconOrCursor);
// The cursor shown now (SetCursor).
HCURSOR current_cursor();

// Driver and test entries for the keyboard and the mouse.
// A key pressed in or released over a window: posts WM_KEYDOWN or WM_KEYUP
// to it and updates GetKeyState.
BOOL press_key(HWND hwnd, WPARAM virtualKey);
BOOL release_key(HWND hwnd, WPARAM virtualKey);
// A left click at a point of the window's client area: the cursor moves
// there; a window of an inactive top-level window first hears
// WM_MOUSEACTIVATE, and the top-level window is activated unless the answer
// is MA_NOACTIVATE or MA_NOACTIVATEANDEAT; unless it is one of the ...EAT
// answers, WM_LBUTTONDOWN and WM_LBUTTONUP follow (sent to the window with
// the capture, in its client coordinates, while one has it).
BOOL click_window(HWND hwnd, POINT client_point);

} // namespace win

// ---- Messages ----
// SendMessage to a window of another task hands the call to that task, which
// carries it out when it next waits for messages; meanwhile the sender
// carries out what is sent to it. Outside a task (the event thread) the
// window procedure is called directly. PeekMessage without PM_NOYIELD lets
// every other task that has messages waiting run once before it answers
// that there is none. WH_GETMESSAGE hooks see each message GetMessage or
// PeekMessage hands out, and may change it; their wParam is PM_REMOVE when
// the message leaves the queue, PM_NOREMOVE when it was only peeked at.
BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
BOOL PostAppMessage(HTASK task, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
void ReplyMessage(LRESULT result);
BOOL InSendMessage();
BOOL GetMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax);
BOOL PeekMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags);
void WaitMessage();
LONG DispatchMessage(const MSG* msg);
BOOL TranslateMessage(const MSG* msg);
void PostQuitMessage(int exitCode);
LONG GetMessageTime();
DWORD GetMessagePos();

// ---- Timers ----
UINT SetTimer(HWND hwnd, UINT id, UINT elapse, TIMERPROC proc);
BOOL KillTimer(HWND hwnd, UINT id);

// ---- System message hooks (system-wide when task is 0) ----
HHOOK SetWindowsHookEx(int idHook, HOOKPROC proc, HINSTANCE instance, HTASK task);
BOOL UnhookWindowsHookEx(HHOOK hook);
LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam);
// The older form: returns the hook that was installed before (pass it to DefHookProc).
HOOKPROC SetWindowsHook(int idHook, HOOKPROC proc);
BOOL UnhookWindowsHook(int idHook, HOOKPROC proc);
LRESULT DefHookProc(int code, WPARAM wParam, LPARAM lParam, HOOKPROC* next);

// ---- Menus ----
HMENU CreateMenu();
HMENU CreatePopupMenu();
BOOL DestroyMenu(HMENU menu);
BOOL AppendMenu(HMENU menu, UINT flags, UINT idOrPopup, LPCSTR text);
BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT idOrPopup, LPCSTR text);
BOOL ModifyMenu(HMENU menu, UINT position, UINT flags, UINT idOrPopup, LPCSTR text);
BOOL DeleteMenu(HMENU menu, UINT position, UINT flags);
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags);
int CheckMenuItem(HMENU menu, UINT item, UINT flags);  // previous MF_CHECKED/MF_UNCHECKED, -1 if none
int EnableMenuItem(HMENU menu, UINT item, UINT flags); // previous state, -1 if none
UINT GetMenuState(HMENU menu, UINT item, UINT flags);  // 0xFFFF if none
UINT GetMenuItemID(HMENU menu, int position);          // 0xFFFF for a popup or none
int GetMenuItemCount(HMENU menu);                      // -1 for no menu
int GetMenuString(HMENU menu, UINT item, LPSTR buffer, int maxCount, UINT flags);
HMENU GetSubMenu(HMENU menu, int position);
HMENU GetMenu(HWND hwnd);
BOOL SetMenu(HWND hwnd, HMENU menu);
BOOL DrawMenuBar(HWND hwnd);
HMENU GetSystemMenu(HWND hwnd, BOOL revert);
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner, const RECT* rect);
BOOL IsMenu(HMENU menu);
HMENU LoadMenu(HINSTANCE instance, LPCSTR name);

namespace win {

// A menu description for LoadMenuIndirect and named menu resources.
struct MenuTemplateItem {
    std::string text;  // empty with MF_SEPARATOR
    UINT id { 0 };
    UINT flags { MF_STRING };
    std::vector<MenuTemplateItem> popup; // a popup when not empty (MF_POPUP is added)

    static MenuTemplateItem item(std::string text, UINT id, UINT flags = MF_STRING) { return { std::move(text), id, flags, {} }; }
    static MenuTemplateItem separator() { return { {}, 0, MF_SEPARATOR, {} }; }
    static MenuTemplateItem submenu(std::string text, std::vector<MenuTemplateItem> items) { return { std::move(text), 0, MF_POPUP, std::move(items) }; }
};
using MenuTemplate = std::vector<MenuTemplateItem>;

HMENU LoadMenuIndirect(const MenuTemplate& menu);
// Makes `name` loadable with LoadMenu(instance, name) (a module's menu resource).
void register_menu_resource(HINSTANCE instance, const std::string& name, MenuTemplate menu);

// Driver and test entries: what a person does with mouse and keyboard.
// Picks a menu item of the window's menu bar as a click would: WM_INITMENU,
// WM_INITMENUPOPUP for each popup on the way, then a posted WM_COMMAND
// (lParam 0). FALSE when the item is missing, grayed or disabled.
BOOL click_menu_item(HWND hwnd, UINT id);
// The same by item texts from the menu bar down ("File", "Exit"), ignoring '&' and case.
BOOL click_menu_path(HWND hwnd, const std::vector<std::string>& path);
// A system-menu command (SC_CLOSE, ...), posted as WM_SYSCOMMAND.
BOOL click_system_menu_item(HWND hwnd, UINT command);
// A mouse click on a button (WM_LBUTTONDOWN, WM_LBUTTONUP): the button
// changes its check as its style says and notifies its parent with BN_CLICKED.
BOOL click_button(HWND hwnd);
// A click on a list box item (keys: MK_CONTROL, MK_SHIFT), or a double click.
BOOL click_list_item(HWND hwnd, int index, WPARAM keys = 0, bool double_click = false);
// Choosing a combo box item from its list (CBN_SELCHANGE).
BOOL choose_combo_item(HWND hwnd, int index);
// Typing: one WM_CHAR per character, sent to the window.
BOOL type_text(HWND hwnd, const std::string& text);
// Drops files on a window (or its nearest ancestor that accepts files):
// posts WM_DROPFILES with an HDROP. FALSE when no window accepts them.
BOOL drop_files(HWND hwnd, const std::vector<std::string>& files, POINT point = {});

// Handles the calling task's messages (letting the other tasks run)
// until `done` answers true or `ms` milliseconds have passed; answers done().
bool pump_messages_until(const std::function<bool()>& done, int ms = 3000);

// Makes GetFreeSystemResources answer `percent` (tests of low-resource
// warnings); std::nullopt returns to the real figure.
void set_free_system_resources(std::optional<UINT> percent);

// The fd watcher of the desktop's event thread (for the sockets layer).
// The callback runs on the event thread with the baton held, whenever
// poll() reports one of `events` on the fd. Watching is level-triggered: a
// callback that leaves the condition in place (unread data) is called again,
// so it consumes it or turns the events off with change_fd_events(id, 0)
// until it wants the next one. A closed fd (POLLNVAL) is turned off.
// Watches must be removed before the desktop ends (when their task ends).
using FdWatchId = unsigned;
FdWatchId watch_fd(int fd, short events, std::function<void(int fd, short revents)> callback);
void change_fd_events(FdWatchId id, short events);
void unwatch_fd(FdWatchId id);

} // namespace win

// ---- Message boxes and sounds ----
int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT style);
void MessageBeep(UINT type);
BOOL sndPlaySound(LPCSTR soundName, UINT flags);

// ---- Clipboard ----
BOOL OpenClipboard(HWND hwnd);
BOOL CloseClipboard();
BOOL EmptyClipboard();
HANDLE SetClipboardData(UINT format, HANDLE data);
HANDLE GetClipboardData(UINT format);
BOOL IsClipboardFormatAvailable(UINT format);
int CountClipboardFormats();
UINT EnumClipboardFormats(UINT format);
HWND GetClipboardOwner();
HWND GetOpenClipboardWindow();
UINT RegisterClipboardFormat(LPCSTR name);

// ---- Dropped files ----
// An HDROP comes from the user layer's own table (not global memory) and
// lives until DragFinish or the end of the receiving task.
void DragAcceptFiles(HWND hwnd, BOOL accept);
UINT DragQueryFile(HDROP drop, UINT index, LPSTR buffer, UINT size); // index 0xFFFF: the count
BOOL DragQueryPoint(HDROP drop, POINT* point);
void DragFinish(HDROP drop);
