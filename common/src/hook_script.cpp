// Whether the program the suite is hooked into has a hook script.
#include <common/utility.h>

#include <desktop/desktop.h>
#include <text/ascii.h>
#include <win/dos.h>
#include <win/user.h>

namespace common {

bool HasHookScript()
{
    auto& ctx = program_context();
    auto* desk = desktop::Desktop::current();
    const HTASK task = GetWindowTask(ctx.hooked_window);
    desktop::Task* hooked = desk && task ? desk->find_task(task) : nullptr;
    // No desktop, no owning task or no name_part service all mean that there is no script.
    if (!hooked || !ctx.engine.name_part)
        return false;
    const std::string bare = ctx.engine.name_part(ShortStrToCStr(hooked->module()));
    if (bare.empty())
        return false;
    TSearchRec found;
    bool matched = false;
    for (int rc = FindFirst(ctx.program_directory + "*.hks", faReadOnly | faHidden | faSysFile | faArchive, found); rc == 0 && !matched;
         rc = FindNext(found))
        matched = text::starts_with_text(found.Name, bare);
    FindClose(found);
    return matched;
}

} // namespace common
