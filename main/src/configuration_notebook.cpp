/*
 * Saves, cancels and resets the settings notebook. On save the pages run in order against one
 * PassContext, queuing edits in pass.changes or returning a refusal, and a single commit writes
 * what they queued. The first refusal ends the pass before that commit. Cancel and reset skip the
 * page functions and go straight to the settings file.
 */
#include <velmora/configuration.h>

#include <text/ascii.h>
#include <win/messages.h>

#include <charconv>

namespace velmora {

// Out-of-range pages, such as -1 or kNotebookPages itself, become page 0, so save and cancel both
// store an index that exists.
int notebook_start_page(int page)
{
    return page < 0 || page >= kNotebookPages ? 0 : page;
}

SaveOutcome save_notebook(const std::vector<PageSave>& pages, int selected_page, PassContext& pass, const std::function<void()>& apply)
{
    pass.changes.set_int("Velmora", "LastActivePage", notebook_start_page(selected_page));
    const auto refused = [&](std::optional<PageRefusal> refusal) {
        // A page that stopped on the user's own answer has nothing more to say.
        if (refusal->message.empty())
            return SaveOutcome { SaveResult::Refused, std::move(refusal) };
        TellUser message;
        message.text = refusal->message;
        message.caption = refusal->caption;
        message.style = MB_ICONEXCLAMATION;
        message.beep = MB_ICONEXCLAMATION;
        message.sound = 8;
        pass.tell(message);
        return SaveOutcome { SaveResult::Refused, std::move(refusal) };
    };
    for (std::size_t i = 0; i < pages.size(); ++i) {
        // An unset slot is skipped but keeps its place, so i still matches the page's number.
        if (!pages[i])
            continue;
        if (auto refusal = pages[i](pass)) {
            // The slot index replaces whatever page number the page put in its refusal.
            refusal->page = static_cast<int>(i);
            return refused(std::move(refusal));
        }
    }
    // When the write fails, neither the effects nor apply run, so they never act on settings that
    // were not stored.
    if (!pass.changes.commit(pass.file))
        return { SaveResult::WriteFailed, std::nullopt };
    for (const auto& effect : pass.after_commit)
        effect();
    if (apply)
        apply();
    return {};
}

// The whole text must be one number that fits 32 bits: "12" gives 12, while "12a", " 12", "+12"
// and an empty field give otherwise.
std::int32_t field_number(std::string_view text, std::int32_t otherwise)
{
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return text.empty() || error != std::errc() || end != text.data() + text.size() ? otherwise : value;
}

std::optional<std::string> checked_directory(std::string typed, Engine& engine)
{
    // The engine gets the address of the local copy and may rewrite it, so the result is taken
    // from typed after this call.
    if (typed.empty() || engine.ok_file_name(&typed, nullptr, nullptr) != 0)
        return std::nullopt;
    return text::to_lower(typed);
}

bool page_warnings_on(const SettingsFile& file)
{
    return file.read_int("Velmora", "Warnings", 0) != 0;
}

TellUser pass_warning(std::string text, std::string caption, int sound)
{
    TellUser message;
    message.text = std::move(text);
    message.caption = std::move(caption);
    message.style = MB_ICONEXCLAMATION;
    message.beep = MB_ICONEXCLAMATION;
    message.sound = sound;
    return message;
}

void cancel_notebook(const SettingsFile& file, int selected_page)
{
    file.write_int("Velmora", "LastActivePage", notebook_start_page(selected_page));
}

void erase_page_defaults(const SettingsFile& file, int page, const std::string& which_viewer, const std::string& viewer)
{
    SettingsChanges changes;
    switch (page) {
    case 0: changes.erase_section("Encode"); break;
    case 1: changes.erase_section("Decode"); break;
    case 2:
        // The whole section goes, LastActivePage and Warnings included. The viewer values must be
        // queued after this erase, because a later edit overrides an earlier one.
        changes.erase_section("Velmora");
        changes.erase_key("Encode", "Mode");
        changes.erase_key("Encode", "CustomMode");
        // The report viewer belongs to the Misc. page though it lives in [Velmora].
        changes.set("Velmora", "WhichViewer", which_viewer);
        changes.set("Velmora", "Viewer", viewer);
        break;
    case 3: changes.erase_section("Tandrel"); break;
    case 4: changes.erase_section("ZIP/UNZIP"); break;
    case 5: changes.erase_section("Hook App"); break;
    case 6: changes.erase_section("TCP/IP"); break;
    case 7: changes.erase_section("E-Mail/Post"); break;
    case 8:
        changes.erase_key("Velmora", "WhichViewer");
        changes.erase_key("Velmora", "Viewer");
        changes.erase_section("Virus Scanner");
        break;
    default: return;
    }
    changes.commit(file);
}

} // namespace velmora
