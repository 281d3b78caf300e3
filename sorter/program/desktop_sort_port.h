// The sort run's port in the desktop: files through the DOS file layer,
// messages through the engine's message routine, the sort question through
// the main program's forms.
#pragma once

#include "sorter_pump.h"

#include <sorter/sort_run.h>

#include <win/dos.h>
#include <win/types.h>

namespace sorter {

class DesktopSortPort : public SortPort {
public:
    DesktopSortPort(SorterPump& pump, HWND main_window)
        : m_pump(pump)
        , m_main(main_window)
    {
    }
    ~DesktopSortPort() override;

    ReadResult read_file(const std::string& path, std::size_t max) override;
    bool create(const std::string& path) override;
    bool write(std::string_view bytes) override;
    bool close() override;
    void remove(const std::string& path) override;
    std::vector<std::string> files_in(const std::string& directory) override;
    void tell(const std::string& text, Box box) override;
    std::optional<SortAnswer> ask(const std::string& line) override;
    void pump() override { m_pump.pump(); }

private:
    // Pumps until `done` or the main window is gone; false when it is gone.
    template <typename Done>
    bool wait(Done done);

    SorterPump& m_pump;
    HWND m_main;
    HFILE m_out { HFILE_ERROR };
};

// Tells a message the way every TANDREL message is shown.
void tell_sorter_message(const std::string& text, Box box);

} // namespace sorter
