// The file sorter on any input: header recognition, part bodies, strip
// mode and the answers to its questions. The first byte picks the settings.
// Every part handed back exists whole on the in-memory disk, no input is
// replaced by a part of another input, and nothing of the data is lost in
// strip mode with nothing to cut.
#include "fuzz_support.h"

#include <fake_port.h>

#include <sorter/part_rules.h>
#include <sorter/sort_run.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    using namespace sorter;
    const std::uint8_t flags = data[0];
    const std::string_view body = fuzz::text_of(data + 1, size - 1);
    testing::FakePort port;
    SortSettings settings = testing::temp_settings();
    settings.filter_html = flags & 1;
    settings.strip = flags & 2;
    settings.use_headers = flags & 4;
    settings.force_ext_sort = flags & 8;
    settings.flush_chars = (flags >> 4) & 3;
    if (flags & 64) {
        settings.header_begin = "==>";
        settings.header_end = "<==";
    }
    for (int i = 0; i < 4; ++i)
        port.answers.push_back(i % 3 == 0 ? std::optional<SortAnswer> {}
                : SortAnswer { i % 3 == 1 ? SortAnswer::Kind::NameAndPart : SortAnswer::Kind::Ignore, "a.b", std::to_string(i * 7) });
    // The data once as an input of its own and once split in two at a middle line.
    const std::size_t half = body.find('\n', body.size() / 2);
    const std::string first(body.substr(0, half));
    const std::string second(half == std::string_view::npos ? std::string_view {} : body.substr(half + 1));
    std::vector<JobItem> inputs = { { "c:\\in\\a.uue", 0x10007 }, { "c:\\tmp\\td1002.uue", 0x10007 }, { "c:\\in\\c.txt", 0x20000 } };
    port.files["c:\\in\\a.uue"] = first;
    port.files["c:\\tmp\\td1002.uue"] = second;
    port.files["c:\\in\\c.txt"] = std::string(body);
    SortRun run(settings, port, inputs);
    fuzz::require(run.run());
    for (const auto& item : run.result())
        fuzz::require(port.has(item.path));
    if (!settings.strip) {
        // The text input is never read and always handed back.
        fuzz::require(port.file("c:\\in\\c.txt") == std::string(body));
        bool passed = false;
        for (const auto& item : run.result())
            passed = passed || item.path == "c:\\in\\c.txt";
        fuzz::require(passed);
    } else if (settings.flush_chars == 0 && !settings.filter_html && body.find(' ') == std::string_view::npos) {
        // Nothing to cut: each stripped copy is its input.
        for (const auto& item : run.result())
            if (item.path != "c:\\in\\c.txt")
                fuzz::require(port.file(item.path) == (item.path.find("a.uue") != std::string::npos ? first : second));
    }
    return 0;
}
