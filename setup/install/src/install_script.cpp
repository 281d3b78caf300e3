// Reading install.inf: values, numbered keys, the Install section, the
// destination rule, the welcome block and the settings rules' markers.
#include <install/install_script.h>

#include <text/ascii.h>
#include <win/profile.h>
#include <win/profile_text.h>

#include <array>

namespace install {

namespace {

// A numbered list ends at its marker; no install.inf numbers more keys.
constexpr int kMaxNumbered = 0xFFFF;

// Shorter values come back unchanged; the limit counts chars, without a terminator.
std::string cut(std::string value, std::size_t max)
{
    if (value.size() > max)
        value.resize(max);
    return value;
}

} // namespace

struct TextScript::Impl {
    kernel::ProfileText text;
};

TextScript::TextScript(std::string_view text)
    : m_impl(std::make_unique<Impl>(Impl { kernel::ProfileText(text) }))
{
}

// Defined here because unique_ptr needs the complete Impl to destroy it.
TextScript::~TextScript() = default;

std::string TextScript::read(std::string_view section, std::string_view key, std::string_view default_value) const
{
    auto value = m_impl->text.value(section, key);
    // The same limit as in ProfileScript, so both sources give values of at most kValueMax
    // characters.
    return cut(value ? *value : std::string(default_value), kValueMax);
}

std::string ProfileScript::read(std::string_view section, std::string_view key, std::string_view default_value) const
{
    // One char more than the limit leaves room for the terminating zero.
    char buffer[kValueMax + 1] = {};
    // The views need not end in a zero, which the profile call requires, so they are copied into
    // strings.
    const std::string s(section), k(key), d(cut(std::string(default_value), kValueMax));
    GetPrivateProfileString(s.c_str(), k.c_str(), d.c_str(), buffer, sizeof buffer, m_path.c_str());
    return buffer;
}

std::string NumberedKey(std::string_view name, int n) { return std::string(name) + std::to_string(n); }

long read_number(const ScriptSource& script, std::string_view section, std::string_view key, long default_value)
{
    const auto number = kernel::profile_number(script.read(section, key, ""));
    return number ? *number : default_value;
}

// Both sources here already cut to kValueMax, so a larger `max` has no effect with them.
std::string read_text(const ScriptSource& script, std::string_view section, std::string_view key,
    std::string_view default_value, std::size_t max)
{
    return cut(script.read(section, key, default_value), max);
}

// The marker is also the default, so the first missing number ends the list: with keys 1, 2 and 4
// present, two values come back. Empty values are kept.
std::vector<std::string> read_numbered(const ScriptSource& script, std::string_view section, std::string_view name,
    std::string_view end_marker)
{
    std::vector<std::string> values;
    for (int n = 1; n <= kMaxNumbered; ++n) {
        std::string value = script.read(section, NumberedKey(name, n), end_marker);
        if (value == end_marker)
            break;
        values.push_back(std::move(value));
    }
    return values;
}

// `d` stays untouched and supplies the default texts, while `r` collects what the script says. The
// log is on unless LogFile is zero; the other switches are off unless set.
InstallSection read_install_section(const ScriptSource& script)
{
    constexpr std::string_view s = "Install";
    InstallSection d;
    InstallSection r;
    r.ini_file = read_text(script, s, "INIFile", d.ini_file);
    r.default_dest_dir = read_text(script, s, "DefaultDestDir", d.default_dest_dir);
    r.log_file = read_number(script, s, "LogFile", 1) != 0;
    r.program_shutdown = read_number(script, s, "ProgramShutDown", 0) != 0;
    // The class names are read only when shutdown is asked for; otherwise the list keeps its
    // initial state.
    if (r.program_shutdown)
        r.program_classes = read_numbered(script, s, "ProgramClassName", "Dummy_Class");
    r.skip_welcome = read_number(script, s, "SkipWelcome", 0) != 0;
    r.installer_title = read_text(script, s, "InstallerTitle", d.installer_title);
    r.welcome_title = read_text(script, s, "WelcomeTitle", d.welcome_title);
    r.welcome_accept = read_number(script, s, "WelcomeAccept", 0) != 0;
    r.welcome_font = read_text(script, s, "WelcomeFont", d.welcome_font);
    r.welcome_font_size = read_number(script, s, "WelcomeFontSize", d.welcome_font_size);
    r.space_required = read_text(script, s, "SpaceRequired", d.space_required);
    r.help_file = read_text(script, s, "HelpFile", d.help_file, 20);
    r.view_readme = read_number(script, s, "ViewReadMe", 0) != 0;
    r.readme_text = read_text(script, s, "ReadMeText", d.readme_text);
    r.readme_file = read_text(script, s, "ReadMeFile", d.readme_file);
    r.welcome_filename = read_text(script, "Welcome", "Filename", d.welcome_filename);
    return r;
}

// "GetFromINI,Main,Dir,C:\APP" has commas at 10, 15 and 19, giving section "Main", key "Dir" and
// default "C:\APP". The prefix is matched with its case. Any other text is taken as the path
// itself, leaving the section unset.
DestinationSource parse_default_dest(std::string_view value)
{
    DestinationSource source;
    if (!value.starts_with("GetFromINI")) {
        source.path = std::string(value);
        return source;
    }
    std::array<std::size_t, 3> commas {};
    std::size_t found = 0;
    // Stops at the third comma, so the default value may contain commas of its own.
    for (std::size_t i = 0; i < value.size() && found < commas.size(); ++i)
        if (value[i] == ',')
            commas[found++] = i;
    if (found < commas.size()) {
        source.path = "c:\\";
        return source;
    }
    source.section = std::string(value.substr(commas[0] + 1, commas[1] - commas[0] - 1));
    source.key = std::string(value.substr(commas[1] + 1, commas[2] - commas[1] - 1));
    source.default_value = std::string(value.substr(commas[2] + 1));
    return source;
}

// "APP" and "\APP" both become "c:\APP\", and an empty path becomes "c:\". A path with a colon
// keeps its drive and gains at most the final backslash.
std::string normalize_destination(std::string_view path)
{
    std::string dest(path);
    if (dest.find(':') == std::string::npos)
        dest = (dest.starts_with('\\') ? "c:" : "c:\\") + dest;
    // The string cannot be empty here: it either holds a colon or has just been given a drive.
    if (dest.back() != '\\')
        dest += '\\';
    return dest;
}

std::string destination_directory(std::string_view default_dest_dir,
    const std::function<std::string(const std::string&, const std::string&, const std::string&)>& product_value)
{
    const DestinationSource source = parse_default_dest(default_dest_dir);
    // An unset section marks a plain path, so product_value is called only for the GetFromINI
    // form. Both results are normalized the same way.
    if (!source.section)
        return normalize_destination(source.path);
    return normalize_destination(product_value(*source.section, source.key, source.default_value));
}

namespace {

// Lines as the welcome reader takes them: each cut to its first 255
// characters, CR LF added, until more than the text's maximum is in.
class WelcomeText {
public:
    // Tested after a line is added, so the line that crosses the maximum stays whole and the text
    // can run past it by up to that line and its CR LF.
    bool full() const { return m_text.size() > kWelcomeTextMax; }
    void add(std::string_view line)
    {
        m_text.append(line.substr(0, kWelcomeLineMax));
        m_text += "\r\n";
    }
    // Moves the text out, so it is the last call on the object.
    std::string take() { return std::move(m_text); }

private:
    std::string m_text;
};

// Calls `visit` with every line of a text (without its end); stops when it answers false.
template <class Visit>
void for_each_line(std::string_view text, Visit&& visit)
{
    std::size_t start = 0;
    while (start < text.size()) {
        // CR LF, a lone CR and a lone LF each end one line. "a\r\n\r\nb" gives "a", "" and "b",
        // while an end at the very end of the text adds no empty line.
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos)
            end = text.size();
        if (!visit(text.substr(start, end - start)))
            return;
        start = end;
        if (start < text.size() && text[start] == '\r')
            ++start;
        if (start < text.size() && text[start] == '\n')
            ++start;
    }
}

} // namespace

std::string welcome_text_of_file(std::string_view file_text)
{
    WelcomeText text;
    for_each_line(file_text, [&](std::string_view line) {
        text.add(line);
        return !text.full();
    });
    return text.take();
}

// Collection starts after the first line that begins with [Welcome] in any case and runs until the
// text is full or the script ends. `skip_first` drops the line right after that header. A header
// with nothing behind it gives an empty text, a missing one nullopt.
std::optional<std::string> welcome_text_of_script(std::string_view script_text, bool skip_first)
{
    WelcomeText text;
    bool in_block = false;
    bool found = false;
    bool skip = skip_first;
    for_each_line(script_text, [&](std::string_view line) {
        if (!in_block) {
            // Compares the first nine characters, so text after the bracket does not matter but a
            // blank before it prevents the match.
            in_block = text::to_upper(line.substr(0, 9)) == "[WELCOME]";
            found = in_block;
            return true;
        }
        if (skip) {
            skip = false;
            return true;
        }
        text.add(line);
        return !text.full();
    });
    if (!found)
        return std::nullopt;
    return text.take();
}

// Each RuleKind value is its own marker character. The key is the text before the marker and the
// value the text after it; either may be empty.
std::optional<SettingsRule> split_rule(std::string_view rule)
{
    // The order of this list decides, not the position in the text: if a rule holds two markers,
    // the kind listed first wins and the other marker stays in the key or the value.
    for (const RuleKind kind : { RuleKind::Keep, RuleKind::Replace, RuleKind::Flag, RuleKind::Directory, RuleKind::Path }) {
        const auto at = rule.find(static_cast<char>(kind));
        if (at == std::string_view::npos)
            continue;
        return SettingsRule { kind, std::string(rule.substr(0, at)), std::string(rule.substr(at + 1)) };
    }
    return std::nullopt;
}

} // namespace install
