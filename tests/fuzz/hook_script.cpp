// The hook script reader on any bytes: what it returns lies inside the file
// (records up to the end command, resource texts of one line of at most
// 255 bytes), and the two readers agree on the header.
#include "fuzz_support.h"

#include <hook/hook_script.h>

namespace {

using namespace vme::hook;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view file = fuzz::text_of(data, size);
    const auto commands = read_commands(file);
    const auto resources = read_resources(file);
    if (!has_signature(file)) {
        fuzz::require(!commands && !resources);
        return 0;
    }
    if (commands) {
        fuzz::require(!commands->empty() && commands->back().command == kEndCommand);
        fuzz::require(20 + commands->size() * kRecordSize <= size);
        for (std::size_t i = 0; i + 1 < commands->size(); ++i)
            fuzz::require((*commands)[i].command != kEndCommand);
    }
    if (resources) {
        std::size_t bytes = 0;
        for (const auto& r : *resources) {
            fuzz::require(r.text.size() <= kResourceTextMax);
            fuzz::require(r.text.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos);
            bytes += 4 + r.text.size();
        }
        fuzz::require(20 + bytes <= size);
    }
    // Whatever a script asks to post, a pointer-carrying message passes only with lParam 0.
    if (commands)
        for (const auto& c : *commands)
            if (may_post(static_cast<UINT>(c.p1 & 0xFFFF), c.p3) && c.p3 != 0)
                fuzz::require(static_cast<UINT>(c.p1 & 0xFFFF) != 0x000C && static_cast<UINT>(c.p1 & 0xFFFF) != 0x000D);
    return 0;
}
