// The hook unit's part in the library's start: after each part encoded into
// the clipboard the hooked program gets it, the job's progress goes to the
// hook window, and the paste target ends with the job.
#pragma once

namespace vme::hook {

void BindHookUnit();

} // namespace vme::hook
