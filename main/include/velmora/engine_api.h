// What the main program asks of the coding engine, as one interface: the
// program drives the real VMENGINE exports through it, and tests drive a
// recording engine.
#pragma once

#include <win/types.h>

#include <cstdint>
#include <memory>
#include <string>

namespace velmora {

// The engine's numeric setters: each returns the old value, -1 only queries.
enum class EngineFlag {
    EncHeaders,
    EncHeaderType,
    EncSingleFile,
    EncAllOneFile,
    EncLineCheckSum,
    EncFileCheckSum,
    EncNameFirst,
    EncIncludeTable,
    EncEmblFile,
    EncCodeType,
    EncContentType,
    EncFileType,
    EncDirOption,
    EncMode,
    EncDescFileName,
    EncDescription,
    EncNumberingOpt,
    EncBinHexHdr,
    EncBtoaVersion,
    DecDumpOption,
    DecNameFirst,
    DecCodeType,
    DecBase64Mode,
    DecDirOption,
    DecExtSortOpt,
    DecLogDecodes,
    UseCustomLine,
    CodingLineLength,
    AutoOverwrite,
    InteractLevel,
    DosAttrStatus,
    ViewerOption,
    IconWindow,
};

// The engine's string setters: each returns the engine's copy.
enum class EngineText {
    EncExtension,
    EncDirectory,
    EncModeValue,
    EncAoName,
    DecDirectory,
    TempDirectory,
    AlternateTable,
};

// The export name of a setter ("VMESETENCHEADERS").
const char* engine_flag_name(EngineFlag flag);
const char* engine_text_name(EngineText text);

// Arguments of one message box through the engine's message routine.
struct TellUser {
    HWND owner { 0 };
    std::string text;
    std::string caption { "Velmora" };
    UINT style { 0 };
    UINT beep { 0 };
    int sound { 0 };
    int default_answer { 0 };
    int level { 2 };
};

class Engine {
public:
    virtual ~Engine() = default;

    virtual std::int16_t set(EngineFlag flag, std::int16_t value) = 0;
    virtual std::string set(EngineText text, const std::string& value) = 0;
    virtual std::int32_t set_bytes_per_file(std::int32_t bytes) = 0;
    virtual std::int16_t sound_option(std::int16_t mode, const std::string& section, const std::string& prefix) = 0;
    virtual std::int32_t set_memory_mode(std::int16_t mode, std::int16_t size_kb) = 0;
    virtual void set_ao_flag() = 0;

    virtual void stop_encode() = 0;
    virtual void stop_decode() = 0;
    virtual void quit_decode() = 0;
    virtual void close_up_shop(bool encode) = 0;

    virtual std::int32_t encode_file(bool clipboard, const std::string& input) = 0;
    virtual std::int32_t decode_file(bool clipboard, const std::string& input, std::string& output_name) = 0;
    virtual std::int16_t enable_email_mode(const std::string& spool_directory) = 0;

    virtual bool open_report(bool encode, const std::string& directory) = 0;
    virtual bool write_report(std::int16_t kind, bool new_line, const std::string& text) = 0;
    virtual void view_report(bool encode) = 0;
    virtual void close_report_files() = 0;

    virtual void set_total_job_percent(bool use_caller, std::uint16_t percent) = 0;
    virtual std::int16_t update_info(std::string& title) = 0;
    virtual std::uint16_t percent_data() = 0;
    virtual std::string input_file_data() = 0;
    virtual std::string output_file_data() = 0;
    // The summary of the last job ("... encoded into 3 file(s)...").
    virtual std::string done_text() = 0;
    virtual void update_hook_percent(const std::string& name, std::uint16_t file_percent, std::uint16_t job_percent) = 0;
    virtual void update_hook_title(const std::string& text) = 0;

    virtual int tell_user(const TellUser& message) = 0;
    virtual void play_sound(std::int16_t index) = 0;

    // The extension of a path with its dot ("" when it has none).
    virtual std::string file_extension(const std::string& path) = 0;
    // VMEOKFILENAME over the parts given (nullptr: not checked): 0 when they
    // pass, else the code of the last failing part; dir and ext come back
    // normalised. Without the engine's rules every part passes.
    virtual std::int16_t ok_file_name(std::string* dir, const std::string* name, std::string* ext)
    {
        (void)dir, (void)name, (void)ext;
        return 0;
    }
    // The engine's version text (VMENGINECOMPILEINFO).
    virtual std::string compile_info() { return {}; }

    // VMEEXECUTEREPAIR: mode 0 creates a repair script, 1 repairs with one.
    virtual std::int16_t execute_repair(const std::string& script, const std::string& file, std::int32_t size, std::int32_t csum,
        std::int32_t sumf, std::int16_t code, std::int16_t mode)
    {
        (void)script, (void)file, (void)size, (void)csum, (void)sumf, (void)code, (void)mode;
        return 0;
    }
};

// A message through the engine's message routine, beeping as its icon says.
int tell_user(Engine& engine, HWND owner, const std::string& text, const std::string& caption, UINT style, int sound, int default_answer = 0,
    int level = 2);

// The engine of this desktop, through its exports.
std::unique_ptr<Engine> make_vmengine();

} // namespace velmora
