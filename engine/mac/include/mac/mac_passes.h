// The BinHex 4.0, btoa and BOO passes of the engine: the encoders of code
// types 4, 5 and 6 inside the encode job's frame, the decoders of the same
// types inside a decode session, the Macintosh Finder information that a
// BinHex header carries (the application list kept in macappfc.dat and the
// THQXMAC_INFO form that picks from it).
#pragma once

#include <decode/decode_engine.h>
#include <encode/encode_job.h>
#include <encode/single_part_output.h>

#include <codecs/binhex.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vme::mac {

inline constexpr int kCodeBinHex = 4;
inline constexpr int kCodeBtoa = 5;
inline constexpr int kCodeBoo = 6;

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

// ---------------------------------------------------------------- the passes

// What the passes need from the engine beyond the frameworks' job state.
struct MacContext {
    // VMESETENCBINHEXHDR: 1 asks for the Finder information with the form.
    std::function<int()> binhex_header_option = [] { return 0; };
    // VMESETENCBTOAVERSION: 0 version 4.0, otherwise 5.2.
    std::function<int()> btoa_version = [] { return 1; };
    // The engine library's directory with its backslash (where macappfc.dat is).
    std::function<std::string()> engine_directory = [] { return std::string(); };
    // File access for macappfc.dat; null: the built-in entries, never rewritten.
    std::shared_ptr<DataFiles> data_files;
    // Shows THQXMAC_INFO; empty: the form answers OK with what it shows.
    FormPresenter present_form;
    // Runs THQXMAC_INFO as a window of its own over the form's logic; when
    // set it is used instead of present_form.
    std::function<FinderInfoChoice(MacInfoForm&, const std::string& input_file_name)> run_form;
    // Free memory in bytes; each pass needs 16384 for its output buffer.
    std::function<std::uint64_t()> free_memory = [] { return std::uint64_t { 1 } << 32; };
};

// The output buffer every pass allocates at its start.
inline constexpr std::uint64_t kPassBufferBytes = encode::pass_buffer_bytes;

// The encoders as the encode job takes them: (4, BinHex), (5, btoa), (6, BOO).
std::vector<std::pair<int, encode::Encoder>> mac_encoders(std::shared_ptr<const MacContext> context);
// Registers the decoders of code types 4, 5 and 6 with a decode engine.
void register_mac_decoders(decode::DecodeEngine& engine, std::shared_ptr<const MacContext> context = nullptr);
// Runs the decoder of code_type; false for a type that is not one of these.
bool run_mac_decoder(CodeType code_type, decode::DecodeSession& session, const MacContext& context);

void encode_binhex(encode::EncodeJob& job, const MacContext& context);
void decode_binhex(decode::DecodeSession& session, const MacContext& context);
void decode_btoa(decode::DecodeSession& session, const MacContext& context);
void decode_boo(decode::DecodeSession& session, const MacContext& context);

// The estimate of the encoded size (the report's "Approximate Encoded File Size").
std::uint64_t binhex_estimate(const encode::JobSettings& settings, std::uint64_t size);

// The engine's binding on the platform: macappfc.dat through the DOS file
// layer. Present only when the platform layers are built (VME_MAC_HAVE_PLATFORM).
std::shared_ptr<DataFiles> dos_data_files();

// In the engine library only: the context over the engine's settings
// (VMESETENCBINHEXHDR, VMESETENCBTOAVERSION), its directory, the platform
// bindings, GetFreeSpace and THQXMAC_INFO on the form library; and the binding of the passes into the encode and decode
// services, done when the library loads (types already bound are kept, other
// decode types go on to the decoder bound before).
std::shared_ptr<const MacContext> engine_mac_context();
void bind_mac_passes();

} // namespace vme::mac
