// The Program Manager window, its DDE server and its task.
#include <apps/progman.h>
#include <apps/standin.h>

#include "commands.h"
#include "group_file.h"
#include "groups.h"

#include <desktop/desktop.h>
#include <desktop/task.h>
#include <win/atom.h>
#include <win/dde.h>
#include <win/gmem.h>
#include <win/module.h>
#include <win/user.h>

#include <text/ascii.h>

#include <algorithm>
#include <set>

namespace apps::progman {

namespace {

// One Program Manager a desktop; the shell rule watches the other tasks.
struct Shell {
    Shell()
    {
        if (auto* desk = desktop::Desktop::current())
            desk->on_task_end([this, desk](desktop::Task& ended) { close_when_alone(*desk, ended); });
    }

    void close_when_alone(desktop::Desktop& desk, desktop::Task& ended)
    {
        // Nothing to do before the window is up, or when the task that ended is Program Manager's
        // own.
        if (!window || ended.handle() == task)
            return;
        const auto live = desk.live_tasks();
        // True when no live task but Program Manager's own is left. The close is posted, not sent,
        // so it is handled from the window's own message loop and not in the middle of another
        // task's end.
        if (std::all_of(live.begin(), live.end(), [this](desktop::Task* t) { return t->handle() == task; }))
            PostMessage(window, WM_CLOSE, 0, 0);
    }

    HWND window { 0 };
    HTASK task { 0 };
};

Shell& shell() { return desktop::Desktop::current()->service<Shell>(); }

// The running Program Manager: its groups and the windows it converses with.
struct Manager {
    GroupSet groups;
    std::set<HWND> clients;
};

Manager* g_manager = nullptr; // the task's own, set while its window lives (one a desktop)

// Rebuilds the list from nothing, so it fits any change to the groups. Items are told from group
// names only by the four blanks in front.
void show_groups(HWND hwnd, const GroupSet& groups)
{
    const HWND list = GetDlgItem(hwnd, kListId);
    SendMessage(list, LB_RESETCONTENT, 0, 0);
    for (const auto& group : groups.groups()) {
        SendMessage(list, LB_ADDSTRING, 0, win::lparam_from(group.name.c_str()));
        for (const auto& item : group.items) {
            const std::string line = "    " + item.title;
            SendMessage(list, LB_ADDSTRING, 0, win::lparam_from(line.c_str()));
        }
    }
}

// Atom 0 is the DDE wildcard, so a client that asks for any application or any topic is answered
// too. The service name also serves as the topic.
bool names_us(ATOM atom) { return atom == 0 || text::same_text(dde::atom_name(atom), kService); }

void initiate(HWND hwnd, HWND client, ATOM application, ATOM topic)
{
    // An initiate that does not concern us gets no answer at all; DDE has no refusal for it.
    if (!g_manager || !IsWindow(client) || client == hwnd || !names_us(application) || !names_us(topic))
        return;
    // Entered before the acknowledgement goes out, so whatever the client posts in reply already
    // finds its conversation open.
    g_manager->clients.insert(client);
    // Sent, not posted, because the client is still inside the SendMessage of its initiate. The
    // client deletes both atoms, so the name is added twice, once for each half.
    SendMessage(client, WM_DDE_ACK, hwnd, MAKELPARAM(GlobalAddAtom(kService), GlobalAddAtom(kService)));
}

void request(HWND hwnd, HWND client, UINT format, ATOM item)
{
    if (g_manager && g_manager->clients.contains(client) && format == CF_TEXT
        && text::same_text(dde::atom_name(item), "Groups")) {
        // DDE_FRELEASE leaves it to the client to free the block once it has read the data.
        const HGLOBAL data = dde::make_data(DDE_FRESPONSE | DDE_FRELEASE, CF_TEXT, g_manager->groups.group_list());
        // When no block could be made, control falls to the refusal below, so the client still
        // hears an answer.
        if (data) {
            dde::post_data(client, hwnd, data, item);
            return;
        }
    }
    dde::post_ack(client, hwnd, DDE_FNOTPROCESSED, item);
}

void execute(HWND hwnd, HWND client, HGLOBAL block)
{
    // Stays a refusal unless every step succeeds: a stranger, an unreadable block, a malformed
    // string, a failed command and a failed write all end in the same negative acknowledgement,
    // which also hands the block back.
    WORD status = DDE_FNOTPROCESSED;
    if (g_manager && g_manager->clients.contains(client))
        if (const auto text = dde::read_commands(block))
            if (const auto commands = parse_commands(*text)) {
                const auto outcome = g_manager->groups.run(*commands);
                bool saved = true;
                // Looks at changed and not at done, because the commands before a failing one are
                // not undone: their effect is saved and shown although the client is told of a
                // failure.
                if (outcome.changed) {
                    saved = write_groups_file(kGroupsFile, g_manager->groups.groups());
                    show_groups(hwnd, g_manager->groups);
                }
                if (outcome.done && saved)
                    status = DDE_FACK;
            }
    dde::post_execute_ack(client, hwnd, status, block);
}

void terminate(HWND hwnd, HWND client)
{
    // erase() returns 0 for a window without a conversation, so a repeated or unasked terminate
    // gets no reply and the two sides cannot answer each other endlessly.
    if (g_manager && g_manager->clients.erase(client))
        dde::post_terminate(client, hwnd);
}

LRESULT progman_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // In the DDE messages wParam is the sender's window, while the halves of lParam depend on the
    // message: application and topic for an initiate, format and item for a request, and the
    // command block in the high half for an execute.
    const HWND from = static_cast<HWND>(wParam);
    const WORD lo = LOWORD(static_cast<DWORD>(lParam));
    const WORD hi = HIWORD(static_cast<DWORD>(lParam));
    switch (message) {
    case WM_CREATE: {
        const HWND list = CreateWindow("listbox", "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_BORDER, 0, 0, 0, 0, hwnd,
            static_cast<HMENU>(kListId), 0, nullptr);
        // Returning -1 makes CreateWindow fail, so the window does not come up without its list.
        return list ? 0 : -1;
    }
    case WM_SIZE:
        fill_client_area(hwnd, GetDlgItem(hwnd, kListId));
        return 0;
    case WM_DDE_INITIATE:
        initiate(hwnd, from, lo, hi);
        return 0;
    case WM_DDE_REQUEST:
        request(hwnd, from, lo, hi);
        return 0;
    case WM_DDE_EXECUTE:
        execute(hwnd, from, hi);
        return 0;
    case WM_DDE_POKE:
    case WM_DDE_ADVISE:
    case WM_DDE_UNADVISE:
        // Not offered: the item atom goes back, the sender keeps its block.
        dde::post_ack(from, hwnd, DDE_FNOTPROCESSED, hi);
        return 0;
    case WM_DDE_ACK:
        GlobalDeleteAtom(hi); // an acknowledgement nobody asked for
        return 0;
    case WM_DDE_TERMINATE:
        terminate(hwnd, from);
        return 0;
    case WM_DESTROY:
        // Clients still in conversation are told before the message loop ends, while the Manager
        // on ProgmanWinMain's stack is still alive.
        if (g_manager)
            for (const HWND client : g_manager->clients)
                dde::post_terminate(client, hwnd);
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

} // namespace

int ProgmanWinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show)
{
    if (!register_class_once(kWindowClass, progman_proc, CS_GLOBALCLASS | CS_HREDRAW | CS_VREDRAW))
        return 1;
    // One Program Manager a desktop: a second start brings the first to the front.
    if (bring_running_to_front(kWindowClass))
        return 0;
    Manager manager;
    // A missing file, or one without its heading, means starting with no groups.
    if (auto groups = read_groups_file(kGroupsFile))
        manager.groups = GroupSet(std::move(*groups));
    g_manager = &manager;
    // Declared after manager and so destroyed before it: g_manager is cleared on each return from
    // here on, a failed CreateWindow included, before the groups it points at are gone.
    struct Forget {
        ~Forget()
        {
            g_manager = nullptr;
            shell().window = 0;
            shell().task = 0;
        }
    } forget;
    const HWND window = CreateWindow(kWindowClass, kCaption, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, 400, 300,
        0, 0, instance, nullptr);
    if (!window)
        return 1;
    // From here on the end of another task can close the window; until now close_when_alone()
    // returned at once.
    shell().window = window;
    shell().task = desktop::Task::current() ? desktop::Task::current()->handle() : 0;
    show_groups(window, manager.groups);
    ShowWindow(window, show);
    return run_message_loop();
}

void register_module() { win::register_module(kModuleName, &ProgmanWinMain, win::ModuleHome::Windows); }

} // namespace apps::progman
