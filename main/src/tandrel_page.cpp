/*
 * Moves the "Tandrel" settings between the settings file and a TandrelPage, one function for each
 * direction. The sort choice is one enum value in the page but two flags in the file, so both
 * functions must keep to the same mapping. Saving records into the pass's changes and returns a
 * refusal if the flush count is unusable.
 */
#include <velmora/tandrel_page.h>
#include <velmora/main_texts.h>

namespace velmora {

namespace {

constexpr const char* kTandrel = "Tandrel";

} // namespace

TandrelPage load_tandrel_page(const SettingsFile& file)
{
    TandrelPage page;
    page.use_headers = file.read_flag(kTandrel, "UseHeaders");
    page.filter_html = file.read_flag(kTandrel, "FilterHTML");
    page.silent = file.read_flag(kTandrel, "Silent");
    page.header_begin = file.read_text(kTandrel, "HeaderBegin");
    page.header_end = file.read_text(kTandrel, "HeaderEnd");
    // SwitchLoop counts only while SwitchFLeft is on. With SwitchFLeft off the page loads as
    // Standard, and saving that turns both flags off.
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
    out.set_or_erase(kTandrel, "HeaderBegin", page.header_begin);
    out.set_or_erase(kTandrel, "HeaderEnd", page.header_end);
    out.set_flag(kTandrel, "SwitchFLeft", page.sort != TandrelSort::Standard);
    out.set_flag(kTandrel, "SwitchLoop", page.sort == TandrelSort::FlushLeftAndSort);
    // Text that is no number becomes -1 and is refused like 100 would be; an empty field skips the
    // range check.
    const std::int32_t flush = field_number(page.flush_chars, -1);
    if (!page.flush_chars.empty() && (flush < 0 || flush > 99))
        return PageRefusal { 3, texts::invalid_flush_character_value, "Flush # Chars" };
    out.set_or_erase(kTandrel, "FlushChars", page.flush_chars);
    return std::nullopt;
}

} // namespace velmora
