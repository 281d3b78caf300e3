#include <velmora/tandrel_page.h>

#include <charconv>

namespace velmora {

namespace {

constexpr const char* kTandrel = "Tandrel";

// A text written when it is not empty; an empty one removes the key, so the
// reader's default applies again.
void set_or_erase(SettingsChanges& out, const char* key, const std::string& value)
{
    if (value.empty())
        out.erase_key(kTandrel, key);
    else
        out.set(kTandrel, key, value);
}

} // namespace

TandrelPage load_tandrel_page(const SettingsFile& file)
{
    TandrelPage page;
    page.use_headers = file.read_flag(kTandrel, "UseHeaders");
    page.filter_html = file.read_flag(kTandrel, "FilterHTML");
    page.silent = file.read_flag(kTandrel, "Silent");
    page.header_begin = file.read_text(kTandrel, "HeaderBegin");
    page.header_end = file.read_text(kTandrel, "HeaderEnd");
    if (!file.read_flag(kTandrel, "SwitchFLeft"))
        page.sort = TandrelSort::Standard;
    else
        page.sort = file.read_flag(kTandrel, "SwitchLoop") ? TandrelSort::FlushLeftAndSort : TandrelSort::FlushLeftOnly;
    page.flush_chars = file.read_text(kTandrel, "FlushChars", "0");
    return page;
}

std::optional<PageRefusal> save_tandrel_page(const TandrelPage& page, PassContext& pass)
{
    SettingsChanges& out = pass.changes;
    out.set_flag(kTandrel, "UseHeaders", page.use_headers);
    out.set_flag(kTandrel, "FilterHTML", page.filter_html);
    out.set_flag(kTandrel, "Silent", page.silent);
    set_or_erase(out, "HeaderBegin", page.header_begin);
    set_or_erase(out, "HeaderEnd", page.header_end);
    out.set_flag(kTandrel, "SwitchFLeft", page.sort != TandrelSort::Standard);
    out.set_flag(kTandrel, "SwitchLoop", page.sort == TandrelSort::FlushLeftAndSort);
    if (!page.flush_chars.empty()) {
        const std::string& text = page.flush_chars;
        int value = -1;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (error != std::errc() || end != text.data() + text.size() || value < 0 || value > 99)
            return PageRefusal { 3, "Invalid Flush Character Value!\r\n(Range = 0 to 99)...", "Flush # Chars" };
    }
    set_or_erase(out, "FlushChars", page.flush_chars);
    return std::nullopt;
}

} // namespace velmora
