// WinHelp: the request to the help viewer of the desktop, which is found
// by its window class or started.
#include <win/help.h>

#include <win/gmem.h>
#include <win/module.h>
#include <win/user.h>

#include <cstring>

namespace {

// Each request is built in a local HELPREQUEST, copied into a global block and sent synchronously,
// so no state is kept here between calls.
bool carries_text(UINT command)
{
    return command == HELP_KEY || command == HELP_PARTIALKEY || command == HELP_COMMAND;
}

HWND find_viewer() { return FindWindow(kHelpViewerClass, nullptr); }

HWND start_viewer()
{
    // WinExec reports failure as a small error code, not just 0, hence the comparison with
    // HINSTANCE_ERROR.
    if (WinExec("WINHELP.EXE", SW_SHOWNORMAL) < HINSTANCE_ERROR)
        return 0;
    // WinExec returns once the viewer waits for its first message: its window exists.
    return find_viewer();
}

} // namespace

BOOL WinHelp(HWND owner, LPCSTR helpFile, UINT command, DWORD data)
{
    const std::size_t file_length = helpFile ? std::strlen(helpFile) : 0;
    HELPREQUEST request;
    // One byte stays free for the NUL: 259 characters fit, 260 are refused before a viewer is
    // started.
    if (file_length >= sizeof request.szFile)
        return FALSE_;
    HWND viewer = find_viewer();
    if (!viewer) {
        if (command == HELP_QUIT)
            return TRUE_;
        viewer = start_viewer();
        if (!viewer)
            return FALSE_;
    }
    request.wCommand = command;
    request.dwData = data;
    request.hwndOwner = owner;
    // The copy leaves out the NUL; the zero-initialised szFile supplies it.
    if (file_length)
        std::memcpy(request.szFile, helpFile, file_length);
    // With data 0 or a token that yields null, szKey stays empty and the request is still sent.
    if (carries_text(command) && data != 0) {
        if (const char* key = win::pointer_from<const char>(static_cast<LPARAM>(data))) {
            const std::size_t key_length = std::strlen(key);
            if (key_length >= sizeof request.szKey)
                return FALSE_;
            std::memcpy(request.szKey, key, key_length);
        }
    }
    const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, sizeof request);
    if (!block)
        return FALSE_;
    std::memcpy(GlobalLock(block), &request, sizeof request);
    GlobalUnlock(block);
    // SendMessage returns only after the viewer has handled the message, so the block outlives its
    // use; a posted message would find it freed.
    const LRESULT answer = SendMessage(viewer, RegisterWindowMessage(kHelpMessageName), owner, static_cast<LPARAM>(block));
    GlobalFree(block);
    return answer != 0 ? TRUE_ : FALSE_;
}
