/*
 * Loads and saves the general program settings, most of them in the "Velmora" section, with the
 * encode mode under "Encode". Saving checks the fields one after another, records accepted values
 * in the pass's changes and returns at the first refusal. Warnings go out through pass.tell along
 * the way and do not stop the save. Whether the page is hooked decides if the two window options
 * take part at all.
 */
#include <velmora/velmora_page.h>
#include <velmora/main_texts.h>

#include <text/ascii.h>


namespace velmora {

namespace {

constexpr const char* kVelmora = "Velmora";

PageRefusal refusal(std::string message, std::string caption)
{
    return { 2, std::move(message), std::move(caption) };
}

// Looks through Snd0 to Snd9 and stops at the first key without text, so one unassigned sound is
// enough.
bool sound_missing(const SettingsFile& file)
{
    for (int i = 0; i <= 9; ++i) {
        const std::string key = "Snd" + std::to_string(i);
        if (file.read_text("Multimedia", key.c_str(), "").empty())
            return true;
    }
    return false;
}

} // namespace

VelmoraPage load_velmora_page(const SettingsFile& file, bool hooked)
{
    VelmoraPage page;
    page.hooked = hooked;
    page.create_report = file.read_flag(kVelmora, "CreateReportFile");
    page.start_as_icon = file.read_flag(kVelmora, "StartAsIcon");
    // Only the value 1 turns this on, whereas AlwaysOnTop and CloseWhenDone below accept any value
    // but 0.
    page.auto_overwrite = file.read_int(kVelmora, "AutoOverwrite") == 1;
    page.dos_attributes = file.read_int(kVelmora, "DOSAttributes") == 1;
    // A hooked page keeps the defaults of these two fields, and saving skips their keys under the
    // same condition, so the stored choices survive.
    if (!hooked) {
        page.always_on_top = file.read_int(kVelmora, "AlwaysOnTop") != 0;
        page.close_when_done = file.read_int(kVelmora, "CloseWhenDone") != 0;
    }
    page.memory_swap = file.read_int(kVelmora, "MemorySwapMode") == 1;
    page.memory_swap_size = std::to_string(file.read_int(kVelmora, "MemorySwapSize"));
    page.prompt_drag_drop = file.read_flag(kVelmora, "PromptDragDrop");
    page.temp_directory = file.read_dir(kVelmora, "TempDirectory");
    page.work_directory = file.read_dir(kVelmora, "Directory");
    page.table = file.read_text(kVelmora, "Table");
    page.sounds = static_cast<std::int16_t>(file.read_int(kVelmora, "SoundEffects"));
    page.interactive = static_cast<std::int16_t>(file.read_int(kVelmora, "InteractiveMode"));
    page.custom_mode = file.read_int("Encode", "CustomMode") == 1;
    page.mode = file.read_text("Encode", "Mode");
    page.custom_line = file.read_int(kVelmora, "CustomLine") == 1;
    // Without a custom line the stored length is ignored and 60 is shown, the same length that
    // saving writes in that case.
    page.line_length = std::to_string(page.custom_line ? file.read_int(kVelmora, "LineLength") : 60);
    return page;
}

std::optional<PageRefusal> save_velmora_page(const VelmoraPage& page, PassContext& pass)
{
    SettingsChanges& out = pass.changes;
    // Read once from the settings as they stood before this save; it governs each warning below.
    const bool warnings = page_warnings_on(pass.file);
    out.set_flag(kVelmora, "CreateReportFile", page.create_report);
    out.set_flag(kVelmora, "StartAsIcon", page.start_as_icon);
    out.set_flag(kVelmora, "AutoOverwrite", page.auto_overwrite);
    if (page.dos_attributes && warnings)
        pass.tell(pass_warning(texts::warning_2302_the_dos_attributes_feature_may_not,
            "Utilize DOS Attributes"));
    out.set_flag(kVelmora, "DOSAttributes", page.dos_attributes);
    if (!page.hooked) {
        out.set_flag(kVelmora, "AlwaysOnTop", page.always_on_top);
        out.set_flag(kVelmora, "CloseWhenDone", page.close_when_done);
    }
    out.set_flag(kVelmora, "MemorySwapMode", page.memory_swap);
    out.set_flag(kVelmora, "PromptDragDrop", page.prompt_drag_drop);

    // What gets stored is the path returned by the check, not the typed one.
    const auto temp = checked_directory(page.temp_directory, pass.engine);
    if (!temp)
        return refusal(texts::invalid_temp_directory, "Temp Directory");
    out.set(kVelmora, "TempDirectory", *temp);
    const auto work = checked_directory(page.work_directory, pass.engine);
    if (!work)
        return refusal(texts::invalid_working_directory, "Working Directory");
    out.set(kVelmora, "Directory", *work);

    // An empty table is valid and removes the key; only a table with text has to pass
    // valid_code_table.
    if (page.table.empty()) {
        out.erase_key(kVelmora, "Table");
    } else {
        if (!valid_code_table(page.table))
            return refusal(texts::invalid_code_table, "User Code Table");
        // The quotes are added for storage only, after the check has run on the bare text.
        out.set(kVelmora, "Table", "\"" + page.table + "\"");
    }

    // Text that is no number becomes 0, which falls below the minimum of 256 and is refused by the
    // same test. Both 256 and 16384 are allowed.
    const std::int32_t swap_size = field_number(page.memory_swap_size, 0);
    if (swap_size < 256 || swap_size > 16384)
        return refusal(texts::invalid_entry, "Memory Swap Size");
    out.set(kVelmora, "MemorySwapSize", page.memory_swap_size);

    out.set_int(kVelmora, "SoundEffects", page.sounds);
    // Looks at the sounds in the settings file, not at changes collected during this pass.
    if (warnings && page.sounds == 2 && sound_missing(pass.file))
        pass.tell(pass_warning(texts::warning_2303_unassigned_event_sounds_detected,
            "Multimedia Sound Effects"));
    out.set_int(kVelmora, "InteractiveMode", page.interactive);

    // With the custom mode off, the stored Mode is neither checked nor changed, so it is still
    // there when the option is turned on again.
    if (page.custom_mode) {
        if (!valid_octal_mode(page.mode))
            return refusal(texts::invalid_mode_value, "Custom Mode");
        out.set("Encode", "Mode", page.mode);
        if (warnings)
            pass.tell(pass_warning(texts::warning_2304_by_changing_the_mode_you_may,
                "Custom Mode"));
    }
    out.set_flag("Encode", "CustomMode", page.custom_mode);

    // The typed length matters only while the option is on; otherwise it is not checked, and 60
    // replaces the stored one.
    if (page.custom_line) {
        if (!valid_line_length(field_number(page.line_length, 0)))
            return refusal(texts::invalid_line_length, "Custom Line Length");
        out.set(kVelmora, "LineLength", page.line_length);
        if (warnings)
            pass.tell(pass_warning(
                texts::warning_2305_by_changing_the_line_length_you,
                "Custom Line Length"));
    } else {
        out.set_int(kVelmora, "LineLength", 60);
    }
    out.set_flag(kVelmora, "CustomLine", page.custom_line);
    return std::nullopt;
}

} // namespace velmora
