// A program of the tests. Its module HOSTPROBE writes what it was started
// with to $VELMORA_TEST_OUT/start-<instance>.txt (module, command line,
// directory, $VELMORA_PROBE of its environment, previous instance), then
// runs until $VELMORA_TEST_OUT/stop exists or the desktop is asked to close
// (unless VELMORA_TEST_IGNORE_SHUTDOWN is set). The program starts the
// module named by $VELMORA_TEST_MODULE, else HOSTPROBE; EXITPROBE's starts
// wait for its end.
#include <desktop/desktop.h>
#include <desktop/host.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

std::string value_of(const std::vector<std::string>& env, const std::string& name)
{
    for (const auto& entry : env)
        if (entry.rfind(name + "=", 0) == 0)
            return entry.substr(name.size() + 1);
    return "<unset>";
}

int ProbeWinMain(HINSTANCE instance, HINSTANCE previous, LPSTR command_line, int)
{
    auto& self = *desktop::Task::current();
    const auto context = win::current_context();
    const std::filesystem::path out = value_of(context.environment, "VELMORA_TEST_OUT");
    const auto record = out / ("start-" + std::to_string(instance) + ".txt");
    {
        std::ofstream file(record.string() + ".part");
        file << "HOSTPROBE\n" << command_line << '\n' << context.directory << '\n'
             << value_of(context.environment, "VELMORA_PROBE") << '\n' << previous << '\n';
    }
    std::filesystem::rename(record.string() + ".part", record);

    static bool closing = false;
    static bool listening = false;
    if (!listening && !std::getenv("VELMORA_TEST_IGNORE_SHUTDOWN")) {
        listening = true;
        self.desktop().on_shutdown_request([out] {
            closing = true;
            std::ofstream(out / "shutdown-requested");
        });
    }
    while (!closing && !std::filesystem::exists(out / "stop"))
        self.desktop().scheduler().wait_for(self, [] { return closing; }, 20);
    return 0;
}

// EXITPROBE: after a moment, ends with the number its command line names
// and a note for its starter.
int ExitProbeWinMain(HINSTANCE, HINSTANCE, LPSTR command_line, int)
{
    auto& self = *desktop::Task::current();
    self.desktop().scheduler().wait_for(self, [] { return false; }, 200);
    self.set_outcome_note("exit probe ends");
    return std::atoi(command_line);
}

} // namespace

int main(int argc, char** argv)
{
    desktop::register_module("HOSTPROBE", &ProbeWinMain);
    desktop::register_module("EXITPROBE", &ExitProbeWinMain, win::ModuleHome::Suite, desktop::StartReply::WhenEnded);
    const char* module = std::getenv("VELMORA_TEST_MODULE");
    return desktop::desktop_main(argc, argv, module ? module : "HOSTPROBE");
}
