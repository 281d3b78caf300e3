// Exports of the encode and general settings.
#include "exports/c_strings.h"
#include "exports/setter_rules.h"
#include "frame/engine.h"
#include "services/file_names.h"

#include <text/ascii.h>
#include <vmengine.h>

#include <algorithm>

using namespace vme;

namespace {

// Both helpers return references into the engine's live settings, so a setter that assigns through
// them changes the engine at once.
EncodeSettings& enc() { return engine().settings.encode; }
GeneralSettings& gen() { return engine().settings.general; }

std::function<bool(const std::string&)> directory_exists()
{
    // The function captures nothing and fetches the engine when it is called, so it holds no
    // reference that could go stale.
    return [](const std::string& dir) { return engine().platform().directory_exists(dir); };
}

} // namespace

extern "C" {

const char* VMESETENCEXTENSION(char* extension)
{
    std::string& field = enc().extension;
    auto text = read_c_string(extension);
    if (!text || is_status_return(*text))
        return field.c_str();
    // The word is accepted in any case and stored in one spelling. It skips check_extension, and
    // the caller's string stays as it was.
    if (text::to_lower(*text) == "default") {
        field = "Default";
        return field.c_str();
    }
    const bool valid = check_extension(*text);
    // The checked text goes back to the caller even when it is refused; only the stored setting
    // depends on the result.
    write_c_string(extension, *text);
    if (valid)
        field = *text;
    return field.c_str();
}

const char* VMESETENCDIRECTORY(char* directory)
{
    return set_directory(enc().directory, directory, directory_exists());
}

// The flag and type setters built on set_numeric check no range: every argument but -1 is stored,
// cut to the width of the field.
int16_t VMESETENCHEADERS(int16_t flag) { return set_numeric(enc().headers, flag); }
int16_t VMESETENCHEADERTYPE(int16_t type) { return set_numeric(enc().header_type, type); }
int16_t VMESETENCSINGLEFILE(int16_t flag) { return set_numeric(enc().single_file, flag); }
int16_t VMESETENCALLONEFILE(int16_t flag) { return set_numeric(enc().all_one_file, flag); }

// A start mark of 1 makes the next VMEENABLEEMAILMODE begin a fresh mail record even when all
// files go into one.
void VMESETENCAOFLAG(void) { enc().all_one_start_mark = 1; }

const char* VMESETENCAONAME(char* name)
{
    std::string& field = enc().all_one_name;
    auto text = read_c_string(name);
    if (!text || is_status_return(*text))
        return field.c_str();
    SplitPath parts = split_path(*text);
    // A name only: a directory part or wildcards make it no file name.
    if (parts.flags & (kSplitHasDirectory | kSplitHasWildcards))
        return field.c_str();
    // Both parts must pass before anything is stored, so a refused name leaves the old one whole.
    // They are joined with no dot added and in lower case: "Backup" and ".TXT" become
    // "backup.txt". The caller's string is not rewritten.
    if (is_valid_base_name(parts.name) && check_extension(parts.extension))
        field = text::to_lower(parts.name + parts.extension);
    return field.c_str();
}

int16_t VMESETENCLINECHECKSUM(int16_t flag) { return set_numeric(enc().line_checksum, flag); }
int16_t VMESETENCFILECHECKSUM(int16_t flag) { return set_numeric(enc().file_checksum, flag); }
int16_t VMESETENCNAMEFIRST(int16_t flag) { return set_numeric(enc().name_first, flag); }

int32_t VMESETENCBYTESPERFILE(int32_t bytes)
{
    std::uint32_t& field = enc().bytes_per_file;
    const auto old = static_cast<int32_t>(field);
    // -1 is tested before the validity check, so a query never reaches it. A refused size leaves
    // the field alone, and the old value is returned either way.
    if (bytes != -1 && is_valid_bytes_per_file(bytes))
        field = static_cast<std::uint32_t>(bytes);
    return old;
}

int16_t VMESETENCINCLUDETABLE(int16_t flag) { return set_numeric(enc().include_table, flag); }
int16_t VMESETENCEMBLFILE(int16_t flag) { return set_numeric(enc().embl_file, flag); }
int16_t VMESETENCCODETYPE(int16_t codeType) { return set_numeric(enc().code_type, codeType); }
int16_t VMESETENCFILETYPE(int16_t fileType) { return set_numeric(enc().file_type, fileType); }
int16_t VMESETENCDIROPTION(int16_t option) { return set_numeric(enc().dir_option, option); }
int16_t VMESETENCMODE(int16_t flag) { return set_numeric(enc().custom_mode, flag); }
const char* VMESETENCMODEVALUE(char* mode) { return set_text(enc().mode_value, mode); }
int16_t VMESETENCDESCFILENAME(int16_t flag) { return set_numeric(enc().descriptive_name, flag); }
int16_t VMESETENCDESCRIPTION(int16_t flag) { return set_numeric(enc().description, flag); }
int16_t VMESETENCNUMBERINGOPT(int16_t flag) { return set_numeric(enc().number_by_extension, flag); }
int16_t VMESETENCCONTENTTYPE(int16_t flag) { return set_numeric(enc().guess_content_type, flag); }
int16_t VMESETENCBINHEXHDR(int16_t option) { return set_numeric(enc().binhex_header, option); }
int16_t VMESETENCBTOAVERSION(int16_t version) { return set_numeric(enc().btoa_version, version); }

int16_t VMEENABLEEMAILMODE(char* spoolDirectory)
{
    Engine& e = engine();
    // Without a record nothing is touched, so a mail mode set earlier stays as it was.
    if (!e.email_record)
        return VME_EMAIL_NO_RECORD;

    auto dir = read_c_string(spoolDirectory);
    if (dir)
        normalize_directory(*dir, true);
    // A missing directory is created here, and only a failed creation is an error. The directory
    // is tested after normalizing, with its trailing slash.
    if (!dir || dir->empty() || (!e.platform().directory_exists(*dir) && !e.platform().create_directories(*dir))) {
        // Without its spool directory the job would write nowhere.
        e.settings.encode.email_mode = false;
        return VME_EMAIL_NO_SPOOL_DIR;
    }
    // Stored only once the directory is known to exist; on failure the previous spool directory
    // remains, with mail mode off.
    e.settings.encode.spool_directory = *dir;

    // A run that puts all files into one and has no start mark adds to the mail already begun, so
    // its record must survive. With all_one_file 1 and start mark 1, or with all_one_file 0, the
    // record is cleared and counts from part 1.
    const bool all_one_continues = e.settings.encode.all_one_file != 0 && e.settings.encode.all_one_start_mark == 0;
    if (!all_one_continues) {
        *e.email_record = EMailPostData {};
        e.email_record->parts = 1;
    }
    e.settings.encode.email_mode = true;
    return VME_EMAIL_ON;
}

// Only raises a flag and returns at once; it does not wait for the encoding to end.
void VMESTOPENCODE(void) { engine().job.stop_encode = true; }

const char* VMESETTEMPDIRECTORY(char* directory)
{
    return set_directory(gen().temp_directory, directory, directory_exists());
}

int16_t VMEUSECUSTOMLINE(int16_t flag) { return set_numeric(gen().custom_line, flag); }

int16_t VMECODINGLINELENGTH(int16_t length)
{
    return set_checked(gen().line_length, length, [](int16_t v) { return is_valid_line_length(v); });
}

const char* VMEALTERNATETABLE(const char* table)
{
    Engine& e = engine();
    // At most 65 characters are read, so a table without a terminator is not read beyond that. A
    // null pointer gives no text and acts as a query.
    auto text = table ? std::optional<std::string>(std::string(table, strnlen(table, 65))) : std::nullopt;
    if (text && !is_status_return(*text)) {
        std::string normalized = normalize_user_table(*text);
        // An empty result means the table was refused, and the one in use stays.
        if (!normalized.empty())
            e.settings.general.user_table = normalized;
    }
    // The first 64 characters are a temporary string, so the engine keeps the text that the
    // returned pointer refers to.
    return e.keep_returned_text(e.settings.general.user_table.substr(0, 64));
}

int16_t VMEAUTOOVERWRITE(int16_t flag) { return set_numeric(gen().auto_overwrite, flag); }
int16_t VMEINTERACTLEVEL(int16_t level) { return set_numeric(gen().interact_level, level); }
int16_t VMEDOSATTRSTATUS(int16_t flag) { return set_numeric(gen().dos_attributes, flag); }

int16_t VMESOUNDOPTION(int16_t mode, const char* section, const char* keyPrefix)
{
    GeneralSettings& general = gen();
    const int16_t old = general.sound_mode;
    // A query returns before the section and key prefix are looked at, so they are ignored even
    // when given.
    if (mode == -1)
        return old;
    general.sound_mode = mode;
    if (section) {
        general.sound_section = read_c_string(section).value_or(general.sound_section);
        // The prefix belongs to the section: a new section without a prefix clears the old one,
        // while an unreadable prefix keeps it. With no section, both stay.
        general.sound_key_prefix = keyPrefix ? read_c_string(keyPrefix).value_or(general.sound_key_prefix) : "";
    }
    return old;
}

int16_t VMEVIEWEROPTION(int16_t option) { return set_numeric(gen().viewer_option, option); }
int16_t VMEICONWINDOW(int16_t flag) { return set_numeric(gen().icon_window, flag); }

int32_t VMESETMEMORYMODE(int16_t mode, int16_t sizeKB)
{
    Engine& e = engine();
    GeneralSettings& general = e.settings.general;
    const auto old_mode = static_cast<std::uint16_t>(general.memory_mode);
    const auto old_size = static_cast<std::uint16_t>(general.swap_window_bytes / 1000);
    // The old mode is in the low word and the old window size, in units of 1000 bytes, in the high
    // word. Mode 1 with 64000 bytes gives 1 + 64 * 65536 = 4194305.
    const auto result = static_cast<int32_t>(static_cast<std::uint32_t>(old_mode) | (static_cast<std::uint32_t>(old_size) << 16));
    if (mode == -1)
        return result;

    const int low_byte = mode & 0xFF;
    // Only the low byte counts, and anything above 1 falls back to 0: 0x0101 gives 1, while 2 and
    // -2 give 0.
    general.memory_mode = static_cast<std::int16_t>(low_byte > 1 ? 0 : low_byte);
    // Mode 1 switches the job's clipboard input and output off; going back to mode 0 does not
    // switch them on again.
    if (general.memory_mode == 1) {
        e.job.clipboard_input = false;
        e.job.clipboard_output = false;
    }
    // Clamped while still signed, so a negative size becomes the minimum and not a huge unsigned
    // number. The size is set on every call but a query, also when only the mode was meant to
    // change.
    const std::uint32_t kb = std::clamp<std::int32_t>(sizeKB, kMinSwapWindowKb, kMaxSwapWindowKb);
    general.swap_window_bytes = kb * 1000;
    return result;
}

void VMECLOSEREPORTFILES(void)
{
    Engine& e = engine();
    // Only the two switches are cleared here; the other report settings are left alone.
    e.reports.encode_on = false;
    e.reports.decode_on = false;
}

void VMEINITVARIABLES(void) { engine().init_variables(); }

} // extern "C"
