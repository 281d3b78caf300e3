// The engine's dialogs behind the questions of encode and decode jobs.
#include <dialogs/file_dialogs.h>

#include "frame/engine.h"

#include <common/dialogs.h>
#include <decode/decode_services.h>
#include <encode/engine_services.h>

namespace vme::dialogs {

// Assigns the handlers in the two service records that decode and encode jobs ask through, so call
// it before a job that needs these dialogs. A second call only assigns the same handlers again.
void BindEngineDialogs()
{
    decode::DecodeServices& d = decode::decode_services();
    d.ask_file_exists = [](const std::string& text) { return AskFileExists(text); };
    d.ask_file_name = [](const std::string& name) -> std::optional<std::string> {
        std::string result = name;
        if (!AskNewFileName(0, result, 255))
            return std::nullopt;
        return result;
    };
    d.choose_directory = [](const std::string& caption, const std::string& start) {
        // The owner window is looked up when the question is asked, not when the handler is bound.
        return common::RunDirDialog(caption, engine().frame.owner, false, start);
    };
    d.ask_next_file = [](const std::string& directory) -> std::optional<std::string> {
        std::string name;
        std::string dir = directory;
        // Must start as false, because AskFileNameWithDir() only ever sets it to true.
        bool changed = false;
        if (!AskFileNameWithDir(changed, name, dir))
            return std::nullopt;
        // Without a typed directory the job's own one is used, not the current directory that dir
        // then holds. The strings are simply joined, so directory must end in a backslash:
        // "c:\in\" and "p2.uue".
        return (changed ? dir : directory) + name;
    };

    encode::EncodeServices& e = encode::encode_services();
    e.ask_file_exists = [](const std::string& text) -> std::optional<encode::ExistsAnswer> {
        // The cast needs ExistsAnswer to use the same numbers as the form: 20, 21, 22 and 2.
        return static_cast<encode::ExistsAnswer>(AskFileExists(text));
    };
    e.ask_new_file_name = [](const std::string& name) -> std::optional<std::string> {
        std::string result = name;
        if (!AskNewFileName(0, result, 255))
            return std::nullopt;
        return result;
    };
    e.ask_descriptive_name = [](const std::string& name) { return AskDescriptiveName(name); };
    // A missing encode output directory may be created from the dialog.
    e.choose_directory = [](const std::string& title, const std::string& start) {
        return common::RunDirDialog(title, engine().frame.owner, true, start);
    };
}

} // namespace vme::dialogs
