// The units the library binds to the jobs' questions and services when it
// is loaded, in one place: the engine's dialogs, the clipboard unit and the
// hook unit.
#include <clipboard/clipboard.h>
#include <dialogs/file_dialogs.h>
#include <hook/hook_binding.h>

namespace vme {

namespace {
    const bool units_bound = [] {
        dialogs::BindEngineDialogs();
        clipboard::BindClipboard();
        hook::BindHookUnit();
        return true;
    }();
} // namespace

} // namespace vme
