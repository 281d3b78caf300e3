/*
 * Connects the encode services and the engine to the hook unit by storing three callbacks, each of
 * which looks up the engine when it is called.
 */
#include <hook/hook_binding.h>

#include "hook_unit.h"

#include "frame/engine.h"

#include <encode/engine_services.h>
#include <vmengine.h>

namespace vme::hook {

void BindHookUnit()
{
    auto& services = encode::encode_services();
    services.run_hook_auto_script = [](const std::string& input, std::uint32_t part, std::uint32_t total, std::uint32_t part_bytes) {
        return run_auto_script_job(engine(), input, part, total, part_bytes);
    };
    services.update_hook_percent = [](const std::string& name, std::uint16_t percent, std::uint16_t total) {
        VMEUPDATEHOOKPERCENT(name.c_str(), percent, total);
    };
    // Engine::init_variables() calls this, so the target goes with each such reset; the progress
    // window's state stays.
    engine().hooks.forget_paste_target = [] {
        auto& unit = hook_unit(engine());
        unit.target_set = false;
        unit.target = 0;
        unit.paste_command = 0;
    };
}

} // namespace vme::hook
