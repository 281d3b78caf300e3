// The product settings file and its upgrade by the rules of install.inf.
#include <install/install_names.h>
#include <install/installer_dialogs.h>
#include <install/options.h>

#include <common/utility.h>
#include <text/ascii.h>
#include <win/dos.h>
#include <win/profile.h>
#include <win/user.h>

namespace install {

namespace {

// These texts are passed as defaults and come back when a key is missing, which is how a numbered
// list ends. A script value equal to its list's marker ends that list too.
constexpr const char* kNoSection = "---no_field";
constexpr const char* kNoRule = "---no_keyname";
constexpr const char* kNoRemoval = "no_value";
constexpr const char* kNoRemovedSection = "---no_section";
constexpr const char* kNoOldName = "unknown";
constexpr const char* kUnknownVersion = "Unknown";

// Anything other than yes, true or 1 becomes "0", an empty value included.
std::string flag_value(const std::string& value)
{
    return text::same_text(value, "yes") || text::same_text(value, "true") || value == "1" ? "1" : "0";
}

// The rules of one upgrade run.
class Upgrade {
public:
    Upgrade(OptionsRun& run, std::string old_version)
        : m_run(run)
        , m_product(run.state)
        , m_script(run.state.script())
        , m_old_version(std::move(old_version))
    {
    }

    void apply_rules();

private:
    void keep_old(const std::string& section, const std::string& key, std::string proposed) const;
    void apply(const std::string& section, const SettingsRule& rule) const;

    OptionsRun& m_run;
    ProductSettings m_product;
    ProfileScript m_script;
    std::string m_old_version;
};

// KeepOld: a value the old version kept under another name, or the key's
// own old value (unless ForceINIUpdate), replaces the proposed one.
void Upgrade::keep_old(const std::string& section, const std::string& key, std::string proposed) const
{
    // The script section named after the old version maps a new key to the name it had then. With
    // no such entry the value counts as never renamed.
    const std::string old_name = m_script.read(m_old_version, key, kNoOldName);
    if (old_name != kNoOldName) {
        const std::string carried = m_product.read(section, old_name, proposed);
        if (carried != proposed)
            proposed = carried;
        // The old name goes even when its value equals the proposed one. It is removed before the
        // key's own value is read below, so if both names are the same, the carried value is
        // simply written back.
        m_product.remove_key(section, old_name);
    }
    // The key's own old value wins over a carried one. A nonzero force_ini_update ignores it, but
    // a value carried from the old name still applies. A stored value of "unknown" counts as
    // missing.
    const std::string old_value = m_product.read(section, key, kNoOldName);
    if (m_run.force_ini_update == 0 && old_value != kNoOldName)
        proposed = old_value;
    m_product.write(section, key, proposed);
}

void Upgrade::apply(const std::string& section, const SettingsRule& rule) const
{
    const std::string& dest = m_run.state.dest_dir;
    switch (rule.kind) {
    case RuleKind::Keep:
        keep_old(section, rule.key, rule.value);
        break;
    case RuleKind::Replace:
        m_product.write(section, rule.key, rule.value);
        break;
    // keep_old runs first, so an old setting such as "Yes" survives and is then rewritten as "1".
    // The value has to be read back because keep_old does not return what it chose.
    case RuleKind::Flag: {
        keep_old(section, rule.key, rule.value);
        const std::string value = m_product.read(section, rule.key, kNoRemoval);
        if (value != kNoRemoval)
            m_product.write(section, rule.key, flag_value(value));
        break;
    }
    case RuleKind::Directory: {
        // The destination directory is proposed whether or not the
        // sub-directories are made: the rule's own text is not a directory.
        keep_old(section, rule.key, dest);
        m_product.write(section, rule.key, NormalizeDir(m_product.read(section, rule.key, dest), dest));
        break;
    }
    // No old value is consulted here. The text is joined without a separator, so dest_dir must
    // already end in a backslash: "C:\APP\" and "Data" give "c:\app\data".
    case RuleKind::Path:
        m_product.write(section, rule.key, text::to_lower(dest + rule.value));
        break;
    }
}

// List numbers start at 1 while `k` starts at 0. The first section, named by Section1, takes its
// rules from 1KeyName1, 1KeyName2 and so on, and its removals from Line1, Line2 in [Remove1].
void Upgrade::apply_rules()
{
    const auto sections = read_numbered(m_script, "NewINI", "Section", kNoSection);
    for (std::size_t k = 0; k < sections.size(); ++k) {
        const std::string number = std::to_string(k + 1);
        const std::string& section = sections[k];
        // Texts without a rule marker are skipped, and the list goes on after them.
        for (const auto& text : read_numbered(m_script, "NewINI", number + "KeyName", kNoRule))
            if (const auto rule = split_rule(text))
                apply(section, *rule);
        // Removal follows the rules, so a rule can still carry a value over from a key that is
        // about to go. A key named in both places ends up removed.
        for (const auto& key : read_numbered(m_script, "Remove" + number, "Line", kNoRemoval))
            m_product.remove_key(section, key);
    }
    for (const auto& section : read_numbered(m_script, "RemoveSections", "Section", kNoRemovedSection))
        m_product.remove_section(section);
}

} // namespace

// The settings name must be a bare file name. With a path, a drive or an empty name the object
// stays inert: reads give the default, writes and removals do nothing, and exists and clear answer
// false.
ProductSettings::ProductSettings(const InstallerState& state)
    : m_name(state.product_ini)
    , m_usable(is_plain_name(state.product_ini))
{
}

std::string ProductSettings::read(const std::string& section, const std::string& key, const std::string& default_value,
    std::size_t max) const
{
    if (!m_usable)
        return default_value;
    return read_text(ProfileScript(m_name), section, key, default_value, max);
}

void ProductSettings::write(const std::string& section, const std::string& key, const std::string& value) const
{
    if (m_usable)
        WritePrivateProfileString(section.c_str(), key.c_str(), value.c_str(), m_name.c_str());
}

void ProductSettings::remove_key(const std::string& section, const std::string& key) const
{
    // A null value tells the profile call to delete the key; an empty string would leave the key
    // with an empty value.
    if (m_usable)
        WritePrivateProfileString(section.c_str(), key.c_str(), nullptr, m_name.c_str());
}

void ProductSettings::remove_section(const std::string& section) const
{
    // With a null key the call deletes the whole section.
    if (m_usable)
        WritePrivateProfileString(section.c_str(), nullptr, nullptr, m_name.c_str());
}

bool ProductSettings::exists() const
{
    // The profile calls look for a bare name in the Windows directory, so the path is built there
    // to reach the same file.
    return m_usable && FileExists(std::string(kernel::kWindowsDirectory) + "\\" + m_name);
}

bool ProductSettings::clear() const
{
    if (!m_usable)
        return false;
    auto file = kernel::DosFile::create(std::string(kernel::kWindowsDirectory) + "\\" + m_name);
    return file && file->close() == kernel::DosError::None;
}

// The result ends in a backslash, whichever directory is chosen. "C:\OLD\\" is tested as "C:\OLD"
// and returned as "C:\OLD\" if it exists; otherwise dest_dir is used.
std::string NormalizeDir(const std::string& text, const std::string& dest_dir)
{
    std::string dir = text;
    // Stopping at three characters keeps the backslash of a root such as "C:\".
    while (dir.size() > 3 && dir.back() == '\\')
        dir.pop_back();
    if (dir.empty() || !DirectoryExists(dir))
        dir = dest_dir;
    if (dir.empty() || dir.back() != '\\')
        dir += '\\';
    return dir;
}

// Returns false when the user declines, with state.upgrade set back and the settings untouched.
// Otherwise it applies the rules and queues the file installation.
bool UpdateProductIni(OptionsRun& run)
{
    InstallerState& state = run.state;
    const ProfileScript script = state.script();
    const ProductSettings product(state);
    state.upgrade = true;
    // VersionField names a section of the settings file, and the installed version is read from
    // kVersionKey in it. The two defaults differ, so when both versions are missing they do not
    // count as equal.
    const std::string field = read_text(script, "Install", "VersionField", kDefaultVersionField);
    const std::string installed = product.read(field, kVersionKey, "1.0");
    const std::string incoming = read_text(script, "Install", "Version", "unknown");

    // Any nonzero force_ini_update skips both questions.
    if (run.force_ini_update == 0) {
        if (text::same_text(installed, incoming)) {
            state.log.write_line("Program has already been upgraded to current version!");
            if (state.box("Program has already been upgraded to current version...Continue?", MB_YESNO, MB_ICONEXCLAMATION)
                != IDYES) {
                state.log.write_line("Upgrade cancelled...");
                state.upgrade = false;
                return false;
            }
            state.log.write_line("User request to continue with Upgrade...");
            WritePrivateProfileString("Install", "OldVersion", installed.c_str(), state.script_path.c_str());
        } else if (RunVersion(state, run.dialog) != IDOK) {
            state.upgrade = false;
            return false;
        }
    }

    run.enter_working();
    run.show_current("");
    run.show_status("Updating the old INI file...");
    state.log.write_lines({ "", "Updating the old INI file..." });
    common::PumpMessages();
    const HCURSOR previous = SetCursor(LoadCursor(0, IDC_WAIT));

    // Read after the questions, because the branch above may just have stored this value. It is
    // cut to 10 characters, and the cut text names the script section that keep_old searches.
    const std::string old_version = read_text(script, "Install", "OldVersion", kUnknownVersion, 10);
    // Without a known old version the settings file is cleared before the rules run, unless
    // force_ini_update is 2. A failure is recorded in state.failure, but the upgrade goes on.
    if (old_version == kUnknownVersion && run.force_ini_update != 2 && !product.clear()) {
        state.box("Problem cleaning old INI file!", MB_OK, MB_ICONEXCLAMATION);
        state.log.write_line("Problem cleaning old INI file!");
        state.failure = true;
    }
    // Deletes the stored version so that a later run does not take it for its own; old_version
    // already holds the copy needed here.
    WritePrivateProfileString("Install", "OldVersion", nullptr, state.script_path.c_str());
    Upgrade(run, old_version).apply_rules();

    SetCursor(previous);
    // Posted rather than sent, so this function returns before the dialog handles the message.
    PostMessage(run.dialog, WM_INSTALLFILES, 0, 0);
    return true;
}

} // namespace install
