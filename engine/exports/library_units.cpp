// The units the library binds to the jobs' questions and services when it
// is loaded, in one place: the engine's dialogs and the clipboard unit.
#include <clipboard/clipboard.h>
#include <dialogs/file_dialogs.h>

namespace vme {

namespace {
    const bool units_bound = [] {
        dialogs::BindEngineDialogs();
        clipboard::BindClipboard();
        return true;
    }();
} // namespace

} // namespace vme
