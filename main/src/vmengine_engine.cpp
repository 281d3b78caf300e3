// The Engine interface over the exports of VMENGINE.
#include <velmora/engine_api.h>

#include <vmengine.h>

#include <cstdio>

#include <win/messages.h>
#include <win/module.h>

#include <cstring>

namespace velmora {

namespace {

// Pairs an engine setter with its export name, so the function called and the name reported for it
// come from the same row.
struct FlagExport {
    const char* name;
    std::int16_t (*call)(std::int16_t);
};

// Used by VmEngine::set for the function and by engine_flag_name for the name. A new EngineFlag
// needs a case here before it can be set.
FlagExport flag_export(EngineFlag flag)
{
    switch (flag) {
    case EngineFlag::EncHeaders: return { "VMESETENCHEADERS", VMESETENCHEADERS };
    case EngineFlag::EncHeaderType: return { "VMESETENCHEADERTYPE", VMESETENCHEADERTYPE };
    case EngineFlag::EncSingleFile: return { "VMESETENCSINGLEFILE", VMESETENCSINGLEFILE };
    case EngineFlag::EncAllOneFile: return { "VMESETENCALLONEFILE", VMESETENCALLONEFILE };
    case EngineFlag::EncLineCheckSum: return { "VMESETENCLINECHECKSUM", VMESETENCLINECHECKSUM };
    case EngineFlag::EncFileCheckSum: return { "VMESETENCFILECHECKSUM", VMESETENCFILECHECKSUM };
    case EngineFlag::EncNameFirst: return { "VMESETENCNAMEFIRST", VMESETENCNAMEFIRST };
    case EngineFlag::EncIncludeTable: return { "VMESETENCINCLUDETABLE", VMESETENCINCLUDETABLE };
    case EngineFlag::EncEmblFile: return { "VMESETENCEMBLFILE", VMESETENCEMBLFILE };
    case EngineFlag::EncCodeType: return { "VMESETENCCODETYPE", VMESETENCCODETYPE };
    case EngineFlag::EncContentType: return { "VMESETENCCONTENTTYPE", VMESETENCCONTENTTYPE };
    case EngineFlag::EncFileType: return { "VMESETENCFILETYPE", VMESETENCFILETYPE };
    case EngineFlag::EncDirOption: return { "VMESETENCDIROPTION", VMESETENCDIROPTION };
    case EngineFlag::EncMode: return { "VMESETENCMODE", VMESETENCMODE };
    case EngineFlag::EncDescFileName: return { "VMESETENCDESCFILENAME", VMESETENCDESCFILENAME };
    case EngineFlag::EncDescription: return { "VMESETENCDESCRIPTION", VMESETENCDESCRIPTION };
    case EngineFlag::EncNumberingOpt: return { "VMESETENCNUMBERINGOPT", VMESETENCNUMBERINGOPT };
    case EngineFlag::EncBinHexHdr: return { "VMESETENCBINHEXHDR", VMESETENCBINHEXHDR };
    case EngineFlag::EncBtoaVersion: return { "VMESETENCBTOAVERSION", VMESETENCBTOAVERSION };
    case EngineFlag::DecDumpOption: return { "VMESETDECDUMPOPTION", VMESETDECDUMPOPTION };
    case EngineFlag::DecNameFirst: return { "VMESETDECNAMEFIRST", VMESETDECNAMEFIRST };
    case EngineFlag::DecCodeType: return { "VMESETDECCODETYPE", VMESETDECCODETYPE };
    case EngineFlag::DecBase64Mode: return { "VMESETDECBASE64MODE", VMESETDECBASE64MODE };
    case EngineFlag::DecDirOption: return { "VMESETDECDIROPTION", VMESETDECDIROPTION };
    case EngineFlag::DecExtSortOpt: return { "VMESETDECEXTSORTOPT", VMESETDECEXTSORTOPT };
    case EngineFlag::DecLogDecodes: return { "VMESETDECLOGDECODES", VMESETDECLOGDECODES };
    case EngineFlag::UseCustomLine: return { "VMEUSECUSTOMLINE", VMEUSECUSTOMLINE };
    case EngineFlag::CodingLineLength: return { "VMECODINGLINELENGTH", VMECODINGLINELENGTH };
    case EngineFlag::AutoOverwrite: return { "VMEAUTOOVERWRITE", VMEAUTOOVERWRITE };
    case EngineFlag::InteractLevel: return { "VMEINTERACTLEVEL", VMEINTERACTLEVEL };
    case EngineFlag::DosAttrStatus: return { "VMEDOSATTRSTATUS", VMEDOSATTRSTATUS };
    case EngineFlag::ViewerOption: return { "VMEVIEWEROPTION", VMEVIEWEROPTION };
    case EngineFlag::IconWindow: return { "VMEICONWINDOW", VMEICONWINDOW };
    }
    // Reached only by a value without a case above. The name can still be printed, but there is no
    // function to call, and VmEngine::set calls the pointer without testing it.
    return { "?", nullptr };
}

// The same pairing for setters that take text. They receive a writable char*, which is why values
// pass through a ShortBuffer first.
struct TextExport {
    const char* name;
    const char* (*call)(char*);
};

// Gives VMEALTERNATETABLE the exact signature TextExport::call asks for; the other text setters
// are stored in the table directly.
const char* alternate_table(char* table)
{
    return VMEALTERNATETABLE(table);
}

TextExport text_export(EngineText text)
{
    switch (text) {
    case EngineText::EncExtension: return { "VMESETENCEXTENSION", VMESETENCEXTENSION };
    case EngineText::EncDirectory: return { "VMESETENCDIRECTORY", VMESETENCDIRECTORY };
    case EngineText::EncModeValue: return { "VMESETENCMODEVALUE", VMESETENCMODEVALUE };
    case EngineText::EncAoName: return { "VMESETENCAONAME", VMESETENCAONAME };
    case EngineText::DecDirectory: return { "VMESETDECDIRECTORY", VMESETDECDIRECTORY };
    case EngineText::TempDirectory: return { "VMESETTEMPDIRECTORY", VMESETTEMPDIRECTORY };
    case EngineText::AlternateTable: return { "VMEALTERNATETABLE", alternate_table };
    }
    // As with the flags, this is a name for display only; a text passed to VmEngine::set must have
    // a case above.
    return { "?", nullptr };
}

// A 256-byte buffer holding a copy of a short string (setters may write into it).
struct ShortBuffer {
    explicit ShortBuffer(const std::string& text)
    {
        // Copies at most 255 characters, and longer text is cut there. strncpy adds no terminator
        // to cut text, so the last byte must already be zero.
        std::strncpy(bytes, text.c_str(), sizeof bytes - 1);
    }
    // The zero fill happens before the constructor body runs and supplies the terminator that the
    // copy may leave out.
    char bytes[256] = {};
};

// Exports of the hook progress window, looked up when first needed: a
// missing one does nothing.
template <class Function>
Function optional_export(const char* name)
{
    const HINSTANCE engine = LoadLibrary("VMENGINE.DLL");
    // Values below HINSTANCE_ERROR are failures rather than module handles, so there is nothing to
    // look up or to free.
    if (engine < HINSTANCE_ERROR)
        return nullptr;
    auto function = reinterpret_cast<Function>(GetProcAddress(engine, name));
    // Gives back only the reference taken above. The returned pointer stays usable only as long as
    // something else keeps the library loaded.
    FreeLibrary(engine);
    return function;
}

// Turns a null result into an empty string, which a std::string could not be built from, and
// copies the text so callers do not depend on the engine's memory.
std::string text_of(const char* text)
{
    return text ? text : "";
}

// Forwards each Engine call to one export, converting between C++ types and the C ones: bool to 1
// or 0, strings to character pointers, and filled buffers back to strings. It has no data members,
// so whatever is set lives in the engine library and not in this object.
class VmEngine final : public Engine {
public:
    std::int16_t set(EngineFlag flag, std::int16_t value) override { return flag_export(flag).call(value); }
    std::string set(EngineText text, const std::string& value) override
    {
        // The buffer must outlive the call and the copy made by text_of, because a setter may
        // return a pointer into the text it was given.
        ShortBuffer buffer(value);
        return text_of(text_export(text).call(buffer.bytes));
    }
    std::int32_t set_bytes_per_file(std::int32_t bytes) override { return VMESETENCBYTESPERFILE(bytes); }
    std::int16_t sound_option(std::int16_t mode, const std::string& section, const std::string& prefix) override
    {
        return VMESOUNDOPTION(mode, section.c_str(), prefix.c_str());
    }
    std::int32_t set_memory_mode(std::int16_t mode, std::int16_t size_kb) override { return VMESETMEMORYMODE(mode, size_kb); }
    void set_ao_flag() override { VMESETENCAOFLAG(); }
    void stop_encode() override { VMESTOPENCODE(); }
    void stop_decode() override { VMESTOPDECODE(); }
    void quit_decode() override { VMEQUITDECODE(); }
    void close_up_shop(bool encode) override { VMECLOSEUPSHOP(encode ? 1 : 0); }
    std::int32_t encode_file(bool clipboard, const std::string& input) override { return VMEENCODEFILE(clipboard ? 1 : 0, input.c_str()); }
    std::int32_t decode_file(bool clipboard, const std::string& input, std::string& output_name) override
    {
        // The export fills this with the output name, which has to fit in 256 bytes with its
        // terminator. Starting from zeros, it reads as an empty name if nothing is written.
        char name[256] = {};
        const std::int32_t result = VMEDECODEFILE(clipboard ? 1 : 0, input.c_str(), name);
        // Assigned whatever the result is, so the caller's previous output_name never survives the
        // call.
        output_name = name;
        return result;
    }
    std::int16_t enable_email_mode(const std::string& spool_directory) override
    {
        // The export takes a writable pointer, so it gets a copy; a directory longer than 255
        // characters is cut.
        ShortBuffer buffer(spool_directory);
        return VMEENABLEEMAILMODE(buffer.bytes);
    }
    bool open_report(bool encode, const std::string& directory) override { return VMEOPENREPORT(encode ? 1 : 0, directory.c_str()) != 0; }
    bool write_report(std::int16_t kind, bool new_line, const std::string& text) override
    {
        return VMEWRITEREPORT(kind, new_line ? 1 : 0, text.c_str()) != 0;
    }
    void view_report(bool encode) override { VMEVIEWREPORT(encode ? 1 : 0); }
    void close_report_files() override { VMECLOSEREPORTFILES(); }
    void set_total_job_percent(bool use_caller, std::uint16_t percent) override { VMESETTOTALJOBPERCENT(use_caller ? 1 : 0, percent); }
    std::int16_t update_info(std::string& title) override
    {
        // Zeroed so that title becomes empty, rather than keeping old text, when the export
        // supplies none.
        char buffer[256] = {};
        const std::int16_t code = VMEGETUPDATEINFO(buffer);
        title = buffer;
        return code;
    }
    std::uint16_t percent_data() override { return VMEGETPERCENTDATA(); }
    std::string input_file_data() override { return text_of(VMEGETINPUTFILEDATA()); }
    std::string output_file_data() override { return text_of(VMEGETOUTPUTFILEDATA()); }
    std::string done_text() override { return text_of(VMEGETDONETEXT()); }
    void update_hook_percent(const std::string& name, std::uint16_t file_percent, std::uint16_t job_percent) override
    {
        // Looked up at the first call only. The result is kept for the rest of the run, a null one
        // included, so a missing export is not searched for again.
        static const auto update = optional_export<void (*)(const char*, uint16_t, uint16_t)>("VMEUPDATEHOOKPERCENT");
        if (update)
            update(name.c_str(), file_percent, job_percent);
    }
    void update_hook_title(const std::string& text) override
    {
        static const auto update = optional_export<void (*)(const char*)>("VMEUPDATEHOOKTITLE");
        if (update)
            update(text.c_str());
    }
    int tell_user(const TellUser& m) override
    {
        // The numeric fields are narrowed to the 16-bit types of the export, so values beyond that
        // range do not arrive intact.
        return VMETELLUSER(m.owner, m.text.c_str(), m.caption.c_str(), static_cast<uint16_t>(m.style), static_cast<uint16_t>(m.beep),
            static_cast<int16_t>(m.sound), static_cast<int16_t>(m.default_answer), static_cast<int16_t>(m.level));
    }
    void play_sound(std::int16_t index) override { VMEMMSOUND(index); }
    std::string file_extension(const std::string& path) override
    {
        // The split wants a buffer for each part although only the extension is returned. Each
        // must hold its part and a terminator within 256 bytes.
        char dir[256] = {}, name[256] = {}, ext[256] = {};
        VMEFILESPLIT(path.c_str(), dir, name, ext);
        return ext;
    }
    // A null argument means that part is not given, and it reaches the export as null too. dir and
    // ext work both ways, since the export may rewrite them, while name is only read.
    std::int16_t ok_file_name(std::string* dir, const std::string* name, std::string* ext) override
    {
        // Working copies for the export to change. snprintf cuts longer text at 255 characters and
        // always terminates it.
        char dir_buffer[256] = {}, ext_buffer[256] = {};
        if (dir)
            std::snprintf(dir_buffer, sizeof dir_buffer, "%s", dir->c_str());
        if (ext)
            std::snprintf(ext_buffer, sizeof ext_buffer, "%s", ext->c_str());
        const std::int16_t result = VMEOKFILENAME(dir ? dir_buffer : nullptr, name ? name->c_str() : nullptr, ext ? ext_buffer : nullptr);
        // Copied back whatever the result is, so even a rejected name can leave the caller with
        // changed or cut text.
        if (dir)
            *dir = dir_buffer;
        if (ext)
            *ext = ext_buffer;
        return result;
    }
    std::string compile_info() override { return text_of(VMENGINECOMPILEINFO()); }
    std::int16_t execute_repair(const std::string& script, const std::string& file, std::int32_t size, std::int32_t csum,
        std::int32_t sumf, std::int16_t code, std::int16_t mode) override
    {
        // An empty script is passed as null, not as an empty string; the other text is passed as
        // it is.
        return VMEEXECUTEREPAIR(script.empty() ? nullptr : script.c_str(), file.c_str(), size, csum, sumf, code, mode);
    }
};

} // namespace

// Reads the same table that set uses, so a message names the export that is really called.
const char* engine_flag_name(EngineFlag flag)
{
    return flag_export(flag).name;
}

const char* engine_text_name(EngineText text)
{
    return text_export(text).name;
}

// Packs the arguments into a TellUser and returns the engine's answer, so callers need not fill
// the structure themselves.
int tell_user(Engine& engine, HWND owner, const std::string& text, const std::string& caption, UINT style, int sound, int default_answer, int level)
{
    TellUser message;
    message.owner = owner;
    message.text = text;
    message.caption = caption;
    message.style = style;
    // The beep follows the icon: the mask keeps only the icon bits, so MB_YESNO | MB_ICONQUESTION
    // (0x24) gives 0x20, which is MB_ICONQUESTION.
    message.beep = style & MB_ICONMASK;
    message.sound = sound;
    message.default_answer = default_answer;
    message.level = level;
    return engine.tell_user(message);
}

// The only way to get a VmEngine from outside, as the class is local to this file; the caller owns
// the result.
std::unique_ptr<Engine> make_vmengine()
{
    return std::make_unique<VmEngine>();
}

} // namespace velmora
