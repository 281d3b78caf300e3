// What the stand-in programs of the desktop (Notepad, File Manager, Program
// Manager, the help viewer, the clipboard viewer) do alike: their window
// class registered once a desktop, a second start that brings the running
// window to the front, the task's message loop, a child that fills its
// window, and the task state behind each of their windows.
#pragma once

#include <win/user.h>

#include <map>

namespace apps {

// Registers the class (global to the desktop) unless an earlier start of the
// program did; false when it is not registered and cannot be.
bool register_class_once(const char* class_name, WNDPROC proc, UINT style);

// Shows a running window of the class and brings it to the front; false when
// there is none.
bool bring_running_to_front(const char* class_name);

// Translates and dispatches the task's messages until WM_QUIT; its wParam,
// the task's exit code.
int run_message_loop();

// Moves the child over the whole client area of its parent.
void fill_client_area(HWND parent, HWND child);

// The windows of one stand-in program in a desktop, each with the state its
// task keeps on its own stack (a desktop service: one table a desktop).
template <class State>
class WindowTable {
public:
    // The window's entry, removed when the entry ends.
    class [[nodiscard]] Entry {
    public:
        Entry(WindowTable& table, HWND window)
            : m_table(table)
            , m_window(window)
        {
        }
        Entry(const Entry&) = delete;
        Entry& operator=(const Entry&) = delete;
        ~Entry() { m_table.m_states.erase(m_window); }

    private:
        WindowTable& m_table;
        HWND m_window;
    };

    // Enters the window with its state for as long as the entry lives.
    Entry enter(HWND window, State& state)
    {
        m_states[window] = &state;
        return Entry(*this, window);
    }

    // The window's state, nullptr for a window that is not entered.
    State* find(HWND window) const
    {
        const auto it = m_states.find(window);
        return it == m_states.end() ? nullptr : it->second;
    }

private:
    std::map<HWND, State*> m_states;
};

} // namespace apps
