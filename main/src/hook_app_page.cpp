/*
 * Carries the settings of a hook target between the "Hook App" section, a page object and a
 * numbered list of saved profiles. Loading reads the settings file directly, while storing,
 * deleting and saving record their edits in a SettingsChanges, and the removals read through those
 * pending edits. Before a target is stored, its name and path are compared with two exclusion
 * lists, and a refused question stops the work. Profiles and exclusion entries are numbered from 1
 * without gaps, so a removal moves the later entries down.
 */
#include <velmora/hook_app_page.h>
#include <velmora/main_texts.h>

#include <text/ascii.h>
#include <win/messages.h>
#include <win/profile.h>

#include <algorithm>
#include <array>

namespace velmora {

namespace {

constexpr const char* kHookApp = "Hook App";
constexpr const char* kCaption = "Hook Application";
constexpr int kPage = 5;

std::string numbered(const char* key, std::size_t n)
{
    return key + std::to_string(n);
}

// Takes the pending changes as well as the file, because a removal may read entries that an
// earlier step of the same pass has already moved.
std::string read_after(const SettingsFile& file, const SettingsChanges& changes, const std::string& key, const std::string& fallback)
{
    return changes.value_after(file, kHookApp, key.c_str(), fallback);
}

std::string file_name_of(const std::string& path)
{
    const auto cut = path.find_last_of('\\');
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

// Keeps the trailing backslash so that a file name can be appended directly: "c:\vm\vm.exe" gives
// "c:\vm\". Without a backslash the result is empty.
std::string directory_of(const std::string& path)
{
    const auto cut = path.find_last_of('\\');
    return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

// The flags of a profile text in their positions 1 to 7.
std::array<bool HookAppPage::*, 7> profile_flags()
{
    // This order is the stored format. hook_profile_text() writes and load_hook_profile() reads by
    // it, so reordering the members would change the meaning of profiles already saved.
    return { &HookAppPage::exact_match, &HookAppPage::hide_hook, &HookAppPage::ask_app, &HookAppPage::auto_hook,
        &HookAppPage::create_window_list, &HookAppPage::skip_first_window, &HookAppPage::double_hook };
}

int exclusion_count(const char* list, const SettingsFile& file, const SettingsChanges& changes)
{
    const std::string count = read_after(file, changes, std::string(list) + "Num", "0");
    return static_cast<int>(kernel::profile_number(count).value_or(0));
}

// Stands in for an entry that lies within the count but has no key. Comparing and moving entries
// must use the same default, or a moved entry could change its value.
const char* exclusion_default(const char* list)
{
    return text::same_text(list, "ExcludeName") ? "Velmora" : "velmora.exe";
}

TellUser exclusion_question(const char* text)
{
    TellUser question;
    question.text = text;
    question.caption = kCaption;
    question.style = MB_YESNO | MB_ICONEXCLAMATION;
    question.beep = MB_ICONEXCLAMATION;
    question.sound = 7;
    question.default_answer = IDNO;
    return question;
}

// Asks about every entry of the list equal to `value`; removes the last one agreed to.
ExclusionCheck check_exclusions(const char* list, const std::string& value, const char* question, PassContext& pass)
{
    const int count = exclusion_count(list, pass.file, pass.changes);
    int remembered = 0;
    for (int m = 1; m <= count; ++m) {
        if (read_after(pass.file, pass.changes, numbered(list, static_cast<std::size_t>(m)), exclusion_default(list)) != value)
            continue;
        // An answer other than Yes ends the check before the removal below, so entries agreed to
        // earlier stay in the list as well.
        if (pass.tell(exclusion_question(question)) != IDYES)
            return ExclusionCheck::Stop;
        remembered = m;
    }
    if (remembered > 0)
        remove_exclusion(list, remembered, pass.file, pass.changes);
    return ExclusionCheck::Pass;
}

// What both other modes set: every option off but Hide when Hooked, no delay.
void reset_for_mode(HookAppPage& page)
{
    // Name, path and hook range keep their values. Both mode flags are cleared, so a caller has to
    // set its own flag after this call.
    page.exact_match = page.ask_app = page.auto_hook = false;
    page.fm_extension = page.floating_menu = false;
    page.create_window_list = page.skip_first_window = page.double_hook = false;
    page.hide_hook = true;
    page.delay = "0";
}

} // namespace

// Compares the exact text, so a name that differs in case counts as new. The -1 is a working
// value: save_hook_profile() appends on it and remove_hook_profile() ignores it.
int HookAppPage::name_index() const
{
    const auto found = std::find(profile_names.begin(), profile_names.end(), name);
    return found == profile_names.end() ? -1 : static_cast<int>(found - profile_names.begin());
}

HookAppPage load_hook_app_page(const SettingsFile& file)
{
    HookAppPage page;
    // The first missing name ends the list: with AppName1, AppName2 and AppName4 present, two
    // profiles are loaded.
    for (std::size_t n = 1; page.profile_names.size() < kHookProfileLimit; ++n) {
        std::string name = file.read_text(kHookApp, numbered("AppName", n).c_str(), "");
        if (name.empty())
            break;
        page.profile_names.push_back(std::move(name));
    }
    page.name = file.read_text(kHookApp, "AppName");
    page.path = file.read_text(kHookApp, "AppPath");
    page.exact_match = file.read_flag(kHookApp, "ExactMatch");
    page.hide_hook = file.read_flag(kHookApp, "HideHook");
    page.ask_app = file.read_flag(kHookApp, "AskApp");
    page.auto_hook = file.read_flag(kHookApp, "AutoHook");
    page.create_window_list = file.read_flag(kHookApp, "CreateWindowList");
    page.skip_first_window = file.read_flag(kHookApp, "SkipFirstWindow");
    page.double_hook = file.read_flag(kHookApp, "DoubleHook");
    page.delay = file.read_text(kHookApp, "Delay").substr(0, 2);
    // Clamping before the narrowing keeps a value such as 70000 from wrapping in 16 bits; it
    // becomes 2. The range must also fit the single digit it gets in a profile text.
    page.hook_range = static_cast<std::int16_t>(std::clamp(file.read_int(kHookApp, "HookRange"), 0, 2));
    page.fm_extension = file.read_flag(kHookApp, "FMExtension");
    page.floating_menu = file.read_flag(kHookApp, "FloatingMenu");
    return page;
}

// Builds seven flag digits, one range digit and up to two characters of delay. With exact_match
// and hide_hook on, range 1 and delay "5", the text is "110000015".
std::string hook_profile_text(const HookAppPage& page)
{
    std::string text;
    for (const auto flag : profile_flags())
        text += page.*flag ? '1' : '0';
    text += static_cast<char>('0' + std::clamp<int>(page.hook_range, 0, 2));
    return text + page.delay.substr(0, 2);
}

// The index counts from 0 while the keys count from 1, so index 0 reads AppPath1 and AppProfile1.
// A negative index leaves the page untouched, and page.name is not changed in either case.
void load_hook_profile(HookAppPage& page, const SettingsFile& file, int index)
{
    if (index < 0)
        return;
    const auto n = static_cast<std::size_t>(index) + 1;
    page.path = file.read_text(kHookApp, numbered("AppPath", n).c_str(), "");
    if (page.path.empty())
        page.path = file.read_text(kHookApp, "AppPath");
    const std::string profile = file.read_text(kHookApp, numbered("AppProfile", n).c_str(), "");
    // The shortest accepted text has seven flags, the range digit and one delay character.
    // Anything shorter leaves the options as they were, although the path has been replaced by
    // then.
    if (profile.size() < 9)
        return;
    const auto flags = profile_flags();
    for (std::size_t i = 0; i < flags.size(); ++i)
        page.*flags[i] = profile[i] == '1';
    // A range character outside 0 to 2 keeps the previous range, whereas a flag character other
    // than '1' reads as off.
    if (profile[7] >= '0' && profile[7] <= '2')
        page.hook_range = static_cast<std::int16_t>(profile[7] - '0');
    page.delay = profile.substr(8, 2);
}

// Overwrites the profile at the index, or appends one when the index is negative. A full list
// makes appending return false with nothing recorded; overwriting still works then.
bool save_hook_profile(HookAppPage& page, int index, SettingsChanges& changes)
{
    if (index < 0) {
        if (page.profile_names.size() >= kHookProfileLimit)
            return false;
        index = static_cast<int>(page.profile_names.size());
    }
    const auto n = static_cast<std::size_t>(index) + 1;
    changes.set(kHookApp, numbered("AppName", n), page.name);
    changes.set(kHookApp, numbered("AppPath", n), page.path);
    changes.set(kHookApp, numbered("AppProfile", n), hook_profile_text(page));
    if (page.name_index() < 0)
        page.profile_names.push_back(page.name);
    return true;
}

// Closes the gap by copying the later entries one number down and erasing the last. With four
// profiles and index 1, number 3 moves to 2, 4 moves to 3, and the keys numbered 4 are erased.
void remove_hook_profile(HookAppPage& page, int index, const SettingsFile& file, SettingsChanges& changes)
{
    const std::size_t count = page.profile_names.size();
    if (index < 0 || static_cast<std::size_t>(index) >= count)
        return;
    // The order must be ascending: going down from the last entry would spread its values over the
    // ones before it.
    for (std::size_t k = static_cast<std::size_t>(index) + 2; k <= count; ++k)
        for (const char* key : { "AppName", "AppPath", "AppProfile" })
            changes.set(kHookApp, numbered(key, k - 1), read_after(file, changes, numbered(key, k), ""));
    for (const char* key : { "AppName", "AppPath", "AppProfile" })
        changes.erase_key(kHookApp, numbered(key, count));
    page.profile_names.erase(page.profile_names.begin() + index);
}

// Here m counts from 1 and the length is a stored key. Removing entry 1 of 3 moves 2 to 1 and 3 to
// 2, erases number 3 and stores a count of 2.
void remove_exclusion(const char* list, int m, const SettingsFile& file, SettingsChanges& changes)
{
    const int count = exclusion_count(list, file, changes);
    if (count <= 0 || m < 1 || count < m)
        return;
    for (int k = m + 1; k <= count; ++k)
        changes.set(kHookApp, numbered(list, static_cast<std::size_t>(k - 1)),
            read_after(file, changes, numbered(list, static_cast<std::size_t>(k)), exclusion_default(list)));
    // The old last entry goes too, so no entry lies beyond the count.
    changes.erase_key(kHookApp, numbered(list, static_cast<std::size_t>(count)));
    const std::string count_key = std::string(list) + "Num";
    // The count key disappears with the last entry; exclusion_count() reads a missing key as 0.
    if (count - 1 < 1)
        changes.erase_key(kHookApp, count_key);
    else
        changes.set_int(kHookApp, count_key, count - 1);
}

ExclusionCheck check_hook_name(const HookAppPage& page, PassContext& pass)
{
    if (page.name.empty())
        return ExclusionCheck::Pass;
    return check_exclusions("ExcludeName", page.name,
        texts::error_2300_the_application_name_you_have_selected,
        pass);
}

// Without path exclusions the path is not examined, so a bare file name passes. Otherwise it needs
// a backslash and something after the last one, because that last part is what gets compared with
// the list.
ExclusionCheck check_hook_path(const HookAppPage& page, PassContext& pass)
{
    if (exclusion_count("ExcludePath", pass.file, pass.changes) <= 0 || page.path.empty())
        return ExclusionCheck::Pass;
    if (page.path.find('\\') == std::string::npos || page.path.back() == '\\') {
        TellUser message;
        message.text = texts::error_2301_you_must_enter_a_full_path;
        message.caption = kCaption;
        message.style = MB_ICONEXCLAMATION;
        message.beep = MB_ICONEXCLAMATION;
        message.sound = 7;
        pass.tell(message);
        return ExclusionCheck::Stop;
    }
    return check_exclusions("ExcludePath", file_name_of(page.path),
        texts::error_2302_the_application_path_you_have_selected,
        pass);
}

void store_hook_profile(HookAppPage& page, PassContext& pass)
{
    if (check_hook_name(page, pass) == ExclusionCheck::Stop || check_hook_path(page, pass) == ExclusionCheck::Stop)
        return;
    if (!page.name.empty() && !page.path.empty())
        save_hook_profile(page, page.name_index(), pass.changes);
}

// The profile must go before the name is cleared, since its index is looked up by name. A name
// that was not saved removes no profile, but the current name and path are still erased.
void delete_hook_profile(HookAppPage& page, const SettingsFile& file, SettingsChanges& changes)
{
    if (page.name.empty())
        return;
    remove_hook_profile(page, page.name_index(), file, changes);
    changes.erase_key(kHookApp, "AppPath");
    changes.erase_key(kHookApp, "AppName");
    page.name.clear();
    page.path.clear();
}

void choose_fm_extension(HookAppPage& page, const std::string& windows_directory)
{
    // The reset comes first because it would otherwise switch fm_extension off again.
    reset_for_mode(page);
    page.name = "File Manager";
    page.path = text::to_lower(with_trailing_backslash(windows_directory) + "winfile.exe");
    page.fm_extension = true;
}

void choose_floating_menu(HookAppPage& page)
{
    reset_for_mode(page);
    page.floating_menu = true;
}

// An empty result means the page was accepted. Edits recorded before a refusal are still in
// pass.changes on return.
std::optional<PageRefusal> save_hook_app_page(const HookAppPage& shown, PassContext& pass)
{
    // The exclusion questions and the full-path message were the answer: the
    // refusal carries no message of its own.
    const PageRefusal stopped { kPage, {}, {} };
    // Storing and removing profiles edit the list of names, so they work on a copy and the
    // caller's page stays unchanged.
    HookAppPage page = shown;
    SettingsChanges& out = pass.changes;

    if (check_hook_name(page, pass) == ExclusionCheck::Stop)
        return stopped;
    out.set_or_erase(kHookApp, "AppName", page.name);

    if (check_hook_path(page, pass) == ExclusionCheck::Stop)
        return stopped;
    if (!page.path.empty()) {
        out.set(kHookApp, "AppPath", text::to_lower(page.path));
    } else {
        // A name without a path is not kept: the AppName recorded above is erased again and the
        // profile of that name is removed, which needs the name before it is cleared.
        out.erase_key(kHookApp, "AppPath");
        if (!page.name.empty()) {
            out.erase_key(kHookApp, "AppName");
            remove_hook_profile(page, page.name_index(), pass.file, out);
            page.name.clear();
        }
    }
    if (!page.name.empty() && !page.path.empty())
        save_hook_profile(page, page.name_index(), out);

    out.set_flag(kHookApp, "ExactMatch", page.exact_match);
    out.set_flag(kHookApp, "HideHook", page.hide_hook);
    out.set_flag(kHookApp, "FMExtension", page.fm_extension);
    out.set_flag(kHookApp, "AskApp", page.ask_app);
    out.set_flag(kHookApp, "AutoHook", page.auto_hook);
    out.set_flag(kHookApp, "FloatingMenu", page.floating_menu);
    // hook() later copies these two values into winfile.ini. With the mode off they are erased
    // both there and here.
    if (page.fm_extension) {
        out.set(kHookApp, "velmora.exe", text::to_lower(page.program_path));
        out.set(kHookApp, "Velmora_Engine_Extension", text::to_lower(directory_of(page.program_path) + "vmefmext.dll"));
    } else {
        out.erase_other_key("winfile.ini", "Settings", "velmora.exe");
        out.erase_key(kHookApp, "velmora.exe");
        out.erase_other_key("winfile.ini", "AddOns", "Velmora_Engine_Extension");
        out.erase_key(kHookApp, "Velmora_Engine_Extension");
    }
    out.set_flag(kHookApp, "CreateWindowList", page.create_window_list);
    out.set_flag(kHookApp, "SkipFirstWindow", page.skip_first_window);
    out.set_flag(kHookApp, "DoubleHook", page.double_hook);

    // An empty delay is allowed. Otherwise the number must lie from 0 to 99, so "99" passes and
    // "100" is refused, as is a negative result.
    if (!page.delay.empty()) {
        const std::int32_t delay = field_number(page.delay, -1);
        if (delay < 0 || delay > 99)
            return PageRefusal { kPage, texts::invalid_delay_time_value, "Hook Delay Time" };
    }
    out.set_or_erase(kHookApp, "Delay", page.delay);
    out.set_int(kHookApp, "HookRange", page.hook_range);
    return std::nullopt;
}

} // namespace velmora
