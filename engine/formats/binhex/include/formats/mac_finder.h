// The Macintosh Finder information a BinHex header carries: the
// application list kept in macappfc.dat, and the logic of the THQXMAC_INFO
// form that picks the file type and creator from it.
#pragma once

#include <codecs/binhex.h>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vme {
class FilePort;
}

namespace vme::mac {

// ---------------------------------------------------------------- macappfc.dat

inline constexpr std::string_view kFinderDataFileName = "macappfc.dat";
inline constexpr std::string_view kFinderBackupExtension = ".~da";
inline constexpr std::size_t kFinderRecordSize = 77;
inline constexpr std::size_t kMaxApplicationLength = 63;

// Files by DOS path, as the data file needs them.
class DataFiles {
public:
    virtual ~DataFiles() = default;
    // The whole file, or nothing when it cannot be opened or read.
    virtual std::optional<std::string> read(const std::string& path) = 0;
    // Creates (or replaces) the file with these bytes; false on any failure.
    virtual bool write(const std::string& path, const std::string& bytes) = 0;
    // False when the source is missing or the target exists.
    virtual bool rename(const std::string& from, const std::string& to) = 0;
    virtual bool remove(const std::string& path) = 0;
    virtual bool exists(const std::string& path) = 0;
};

// One application entry: "application,TYPE,CREA" (type and creator four characters each).
std::string make_entry(std::string_view application, std::string_view type, std::string_view creator);
// The application of an entry: the entry less its last 10 characters.
std::string entry_application(std::string_view entry);
std::string entry_type(std::string_view entry);
std::string entry_creator(std::string_view entry);

// The records of the file as entries; nothing when a record is damaged or
// the file's size is not a whole number of records.
std::optional<std::vector<std::string>> parse_finder_records(std::string_view bytes);
// The records of these entries, each field scrambled; nothing when an entry cannot be stored.
std::optional<std::string> build_finder_records(const std::vector<std::string>& entries, std::uint32_t first_seed = 1);

// The file's path in the engine's directory (with its backslash).
std::string finder_data_path(const std::string& engine_directory);
// The application list from the file, or nothing when it is missing or unreadable.
std::optional<std::vector<std::string>> read_finder_data(DataFiles& files, const std::string& path);

enum class RewriteResult { Written, NotWritten };
// Rewrites the file through a backup: the old file becomes ".~da", the new
// one is written, the backup is deleted. When writing fails the new file is
// deleted and the backup gets its old name again.
RewriteResult rewrite_finder_data(DataFiles& files, const std::string& path, const std::vector<std::string>& entries);

// The two entries used when the file cannot be read, and the form's defaults.
const std::vector<std::string>& builtin_entries();
inline constexpr std::string_view kDefaultApplication = "SimpleText";

// ---------------------------------------------------------------- THQXMAC_INFO

// What the form shows: its caption, the combo box items and the three fields.
struct FormView {
    std::string caption;
    std::vector<std::string> applications;
    std::string application; // MAC_App
    std::string type;        // MAC_FT
    std::string creator;     // MAC_C
};

// What the person did: the fields as left (unset: unchanged) and the button
// pressed ("OKBtn", "CancelBtn", "AddFCInfo", "DeleteFCInfo").
struct FormReply {
    std::string button { "OKBtn" };
    std::optional<std::string> application, type, creator;
};

using FormPresenter = std::function<FormReply(const FormView&)>;

// The form's messages (warning icon, sound 8, level 1).
using FormMessenger = std::function<void(const std::string& text)>;

inline constexpr std::string_view kFourCharactersMessage = "Both File Type and Creator must contain four (4) characters";
inline constexpr std::string_view kNoApplicationMessage = "You must specify an Application.";

// The logic of the form, apart from its windows.
class MacInfoForm {
public:
    MacInfoForm(DataFiles& files, std::string data_path, FormMessenger messenger);

    // FormShow: caption, list from the data file or the built-in entries, defaults.
    void FormShow(const std::string& input_file_name);
    // MAC_AppChange: shows the type and creator of the application typed or picked.
    void MAC_AppChange();
    void AddFCInfoClick();
    void DeleteFCInfoClick();
    // False keeps the form open (a message was shown).
    bool FormCloseQuery();

    FormView view() const;
    void set_application(std::string text);
    void set_type(std::string text) { m_type = text.substr(0, std::min<std::size_t>(text.size(), 4)); }
    void set_creator(std::string text) { m_creator = text.substr(0, std::min<std::size_t>(text.size(), 4)); }

    const std::vector<std::string>& entries() const { return m_entries; }
    const std::vector<std::string>& applications() const { return m_applications; }
    // Type + creator after a successful FormCloseQuery.
    const std::string& result() const { return m_result; }
    bool rewrote_file() const { return m_rewrote; }

private:
    bool add_entry(const std::string& entry);
    std::optional<std::size_t> find_application(const std::string& application) const;

    DataFiles& m_files;
    std::string m_data_path;
    FormMessenger m_messenger;
    std::string m_caption;
    std::vector<std::string> m_entries;      // sorted, no duplicates
    std::vector<std::string> m_applications; // the combo box (sorted)
    std::size_t m_loaded_size { 0 };
    bool m_changed { false };
    std::string m_application;
    std::string m_type;
    std::string m_creator;
    std::string m_result;
    bool m_rewrote { false };
};

enum class FinderInfoOutcome { Chosen, Cancelled };
struct FinderInfoChoice {
    FinderInfoOutcome outcome { FinderInfoOutcome::Chosen };
    codecs::binhex::FinderInfo info;
};

// Runs the form: shows it, carries out the buttons pressed, and ends with OK
// (when the close query lets it) or Cancel. A presenter that keeps answering
// with fields the form refuses ends as Cancel after a bounded number of rounds.
FinderInfoChoice run_mac_info_form(MacInfoForm& form, const std::string& input_file_name, const FormPresenter& presenter);

// macappfc.dat through a file port, taken anew for each operation (the
// engine's port may be replaced while the data files are kept).
std::shared_ptr<DataFiles> port_data_files(std::function<FilePort&()> port);

} // namespace vme::mac
