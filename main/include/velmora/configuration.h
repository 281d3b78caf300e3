// The configuration notebook's logic: its pages as plain values loaded from
// velmora.ini, the checks of each page, and the saving pass that checks every
// page before it writes any of them in one rewrite of the file.
#pragma once

#include <velmora/settings.h>

#include <win/profile.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace velmora {

// ---- Values the user types ----

// A user code table: 64 distinct printable characters (no blanks or
// control characters), optionally followed by its pad character.
bool valid_code_table(std::string_view table);
// A file mode of exactly three octal digits ("644").
bool valid_octal_mode(std::string_view mode);
// A coding line length: a multiple of 4 from 20 to 80.
bool valid_line_length(std::int32_t length);
// A port number from 1 to 65535 (at most five digits).
bool valid_port(std::string_view text);

enum class FileType { MsDos = 0, Mac = 1, Unix = 2 };
// Encoded lines that bytes_per_file bytes of output make with the given line
// length and line end (CR LF for MS-DOS, one character otherwise).
std::int32_t lines_per_file(std::int32_t bytes_per_file, std::int32_t line_length, std::int16_t file_type);
// The label above the bytes-per-file field.
std::string bytes_per_file_label(std::int32_t lines);

// The encode extension as stored (".UUE", "Default"); nullopt when refused.
std::optional<std::string> normalize_encode_extension(std::string_view text);

// ---- Writing the pass ----

// Key changes collected by the saving pass and written in one atomic rewrite.
class SettingsChanges {
public:
    void set(std::string section, std::string key, std::string value);
    void set_int(std::string section, std::string key, std::int32_t value);
    void set_flag(std::string section, std::string key, bool value) { set_int(std::move(section), std::move(key), value ? 1 : 0); }
    void erase_key(std::string section, std::string key);
    // A text set when it is not empty; an empty one erases the key, so the
    // reader's default applies again.
    void set_or_erase(std::string section, std::string key, std::string value);
    void erase_section(std::string section);
    // A key of another profile file (winfile.ini), removed once velmora.ini is written.
    void erase_other_key(std::string file, std::string section, std::string key);
    bool empty() const { return m_changes.empty() && m_other_keys.empty(); }
    // The value this pass gives a key, else the file's (fallback when missing).
    std::string value_after(const SettingsFile& file, const char* section, const char* key, const std::string& fallback) const;
    // Writes every change with one durable rewrite; false when it failed
    // (the file is then as it was).
    bool commit(const SettingsFile& file) const;

private:
    struct OtherKey {
        std::string file;
        std::string section;
        std::string key;
    };
    std::vector<kernel::ProfileEdit> m_changes;
    std::vector<OtherKey> m_other_keys;
};

// The first check of the pass that failed: the page and field's message.
struct PageRefusal {
    int page { 0 };
    std::string message;
    std::string caption;
};

// What the pages need around them while they are checked and saved.
struct PassContext {
    const SettingsFile& file;
    Engine& engine;
    SettingsChanges& changes;
    // Shows a message over the notebook; returns the answer (IDYES...).
    std::function<int(const TellUser&)> tell;
    // What a page does outside the file once the pass has written it (closing
    // reports, changing the current directory); nothing when the pass fails.
    std::vector<std::function<void()>> after_commit {};
};

// A field read as a decimal number; `otherwise` when it is not one.
std::int32_t field_number(std::string_view text, std::int32_t otherwise);
// A directory field as VMEOKFILENAME passes it (ending in a backslash), in
// lower case; nullopt when it is empty or refused.
std::optional<std::string> checked_directory(std::string typed, Engine& engine);
// [Velmora] Warnings as the pages read it: off when missing.
bool page_warnings_on(const SettingsFile& file);
// A warning of the pass that does not stop it: exclamation icon and beep,
// the given sound event.
TellUser pass_warning(std::string text, std::string caption, int sound = 6);

// ---- Page 0: Encode ----

enum class EncodeCode : std::int16_t { Uue = 0, Xxe, User, Base64, BinHex, Btoa, Boo };

struct EncodePage {
    bool line_checksum { false };
    bool file_checksum { true };
    bool headers { true };
    bool file_description { false };
    bool descriptive_name { false };
    bool include_table { false };
    bool embl_file { false };
    bool single_file { true };
    bool all_one_file { false };
    bool number_by_extension { false };
    bool zip_first { false };
    bool auto_email { false };
    std::int32_t bytes_per_file { 60000 };
    std::string extension { "Default" };
    std::int16_t dir_option { 0 };
    std::string directory;
    std::int16_t code_type { 0 };
    std::int16_t file_type { 0 };
    bool name_user { false };
    std::int32_t line_length { 60 }; // for the lines-per-file label

    std::int32_t lines() const { return lines_per_file(bytes_per_file, line_length, file_type); }
};

EncodePage load_encode_page(const SettingsFile& file);
std::optional<PageRefusal> save_encode_page(const EncodePage& page, PassContext& pass);
// Bytes per file typed into the field: the value kept, or nullopt when it
// is refused ("Invalid Entry!") and the last accepted value comes back.
std::optional<std::int32_t> typed_bytes_per_file(std::string_view text);

// ---- Page 1: Decode ----

struct DecodePage {
    bool dump_files { false };
    bool run_decoded { false };
    bool sort_by_extension { false };
    bool unzip_after { false };
    bool tandrel_first { false };
    std::int16_t code_type { 7 };
    std::int16_t dir_option { 0 };
    std::string directory;
    bool name_user { false };
    std::vector<std::string> extensions;
    std::size_t loaded_count { 0 };
};

DecodePage load_decode_page(const SettingsFile& file);
std::optional<PageRefusal> save_decode_page(const DecodePage& page, PassContext& pass);

// Adds a typed extension (".UUE" for "uue"); false when refused ("Can't add
// that to list!"): empty, the list full, or not an extension of 1 to 3
// characters after its dot.
bool add_decode_extension(std::vector<std::string>& list, std::string_view text, Engine& engine);
struct DeletedExtension {
    std::string text;
    int selection;
};
// Removes the selected entry; nothing when none is selected or it is the last one left.
std::optional<DeletedExtension> delete_decode_extension(std::vector<std::string>& list, int selected);

// WIN.INI [Extensions] entries that open the list's extensions with the program.
struct Association {
    std::string key;
    std::string value;
};
std::vector<Association> extension_associations(const std::vector<std::string>& list, const std::string& program_path);

// ---- The notebook ----

inline constexpr int kNotebookPages = 9;
// A page outside 0..8 opens page 0.
int notebook_start_page(int page);

// A page as the saving pass sees it: checks its values and puts its keys into
// the pass; the refusal of the first check that fails.
using PageSave = std::function<std::optional<PageRefusal>(PassContext&)>;

enum class SaveResult { Saved, Refused, WriteFailed };
struct SaveOutcome {
    SaveResult result { SaveResult::Saved };
    std::optional<PageRefusal> refusal;
};
// OK: checks every page in page order (pages[i] is page i; empty ones are
// skipped); the first refusal is shown and ends the pass with nothing
// written. Otherwise writes the pages in one rewrite, together with
// [Velmora] LastActivePage, then runs ApplyConfiguration.
SaveOutcome save_notebook(const std::vector<PageSave>& pages, int selected_page, PassContext& pass, const std::function<void()>& apply);
// Cancel: only [Velmora] LastActivePage is written.
void cancel_notebook(const SettingsFile& file, int selected_page);
// Defaults: erases the page's keys, then the caller applies and reloads.
void erase_page_defaults(const SettingsFile& file, int page, const std::string& which_viewer, const std::string& viewer);

} // namespace velmora
