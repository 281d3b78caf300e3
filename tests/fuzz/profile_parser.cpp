// Any settings-file text parses; a key set through the editor reads back,
// and the edited text parses to the same answers.
#include "fuzz_support.h"

#include <win/profile_text.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto text = fuzz::text_of(data, size);
    kernel::ProfileText profile(text);
    for (const auto& section : profile.sections())
        for (const auto& key : profile.keys(section))
            (void)profile.value(section, key);
    if (profile.set("Fuzz Section", "Key", "value 1")) {
        fuzz::require(profile.value("fuzz section", "KEY") == std::optional<std::string>("value 1"));
        kernel::ProfileText again(profile.text());
        fuzz::require(again.value("Fuzz Section", "Key") == std::optional<std::string>("value 1"));
    }
    profile.remove_section("Fuzz Section");
    (void)profile.text();
    return 0;
}
