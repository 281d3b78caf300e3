// VMECREATEREPAIRSCRIPT and VMEEXECUTEREPAIR: writing repair scripts and
// carrying out their CREATE and FIX steps.
//
// The repair data of a CREATE step are encoded from a copy of the intact
// file's tail (from SIZE on) under the file's own name, and a FIX step
// decodes them into a private directory first and writes them into the
// damaged file from SIZE on only when the decode succeeded; so a failed
// repair never leaves half-written data behind.
#include <repair/repair.h>
#include <repair/repair_script.h>
#include <text/ascii.h>

#include "repair_messages.h"
#include "work_files.h"

#include "frame/engine.h"
#include "services/tell_user.h"

#include <dialogs/file_dialogs.h>
#include <encode/encode_job.h>

#include <vmengine.h>
#include <win/dos.h>
#include <win/messages.h>


namespace vme::encode {
EncodeState& engine_encode_state();
} // namespace vme::encode

namespace vme::repair {

namespace {

    constexpr int kSoundWarning = 7;
    constexpr int kReportEncode = 1;
    constexpr int kReportDecode = 2;

    std::string directory_of(const std::string& path)
    {
        const std::size_t cut = path.find_last_of("\\:");
        return cut == std::string::npos ? std::string {} : path.substr(0, cut + 1);
    }

    void pump() { engine().platform().pump_messages(); }

    int warn(const std::string& text, int report_kind, UINT extra_style = 0, int default_answer = 0)
    {
        Engine& e = engine();
        return TellUserAndReport(e.frame.owner, text, kProductName, MB_ICONEXCLAMATION | extra_style, MB_ICONEXCLAMATION,
            kSoundWarning, default_answer, 1, report_kind, 1);
    }

    // Said without a report: the script is refused before any step ran.
    int16_t checksums_differ(Engine& e)
    {
        tell_user(e, e.frame.owner, messages::kChecksumsDiffer, kProductName, MB_ICONEXCLAMATION, MB_ICONEXCLAMATION,
            kSoundWarning, 0, 1);
        return 0;
    }

    // The engine's settings a repair changes, restored when it ends: the
    // code types and the all-in-one option, and what the repair's own
    // encode and decode steps set to keep their files in place.
    class RepairScope {
    public:
        RepairScope(Engine& e, int code_type)
            : m_engine(e)
            , m_encode(e.settings.encode)
            , m_decode(e.settings.decode)
            , m_overwrite(e.settings.general.auto_overwrite)
        {
            e.job.flags.repairing = true;
            e.settings.encode.code_type = static_cast<std::int16_t>(code_type);
            e.settings.decode.code_type = static_cast<std::int16_t>(code_type);
            e.settings.encode.all_one_file = 0;
        }
        ~RepairScope()
        {
            m_engine.job.flags.repairing = false;
            EncodeSettings& enc = m_engine.settings.encode;
            enc.code_type = m_encode.code_type;
            enc.all_one_file = m_encode.all_one_file;
            enc.dir_option = m_encode.dir_option;
            enc.directory = m_encode.directory;
            DecodeSettings& dec = m_engine.settings.decode;
            dec.code_type = m_decode.code_type;
            dec.dir_option = m_decode.dir_option;
            dec.directory = m_decode.directory;
            dec.name_first = m_decode.name_first;
            dec.dump_option = m_decode.dump_option;
            dec.log_decodes = m_decode.log_decodes;
            dec.base64_method = m_decode.base64_method;
            m_engine.settings.general.auto_overwrite = m_overwrite;
        }
        RepairScope(const RepairScope&) = delete;
        RepairScope& operator=(const RepairScope&) = delete;

    private:
        Engine& m_engine;
        const EncodeSettings m_encode;
        const DecodeSettings m_decode;
        const std::uint8_t m_overwrite;
    };

    // Asks in `mode` until the name of an existing file comes back; nothing on Cancel.
    std::optional<std::string> ask_existing_file(int mode, std::string name)
    {
        for (int round = 0; round < 20; ++round) {
            if (!dialogs::AskFileName(mode, name, 255))
                return std::nullopt;
            if (FileExists(name))
                return name;
        }
        return std::nullopt;
    }

    // Encodes the intact file's bytes from `size` on, with the current encode
    // settings; the output goes where the intact file's own encode would go.
    std::int32_t encode_repair_data(const std::string& intact, std::int64_t size)
    {
        Engine& e = engine();
        WorkDirectory work;
        if (!work)
            return 900;
        const std::string tail = work.path() + text::to_lower(BareName(intact));
        if (!copy_from_offset(intact, size, tail, 0, true, pump))
            return 900;
        if (e.settings.encode.dir_option == 0) {
            auto full = kernel::full_dos_path(directory_of(intact).empty() ? "." : directory_of(intact));
            if (!full)
                return 900;
            e.settings.encode.dir_option = 2;
            e.settings.encode.directory = *full;
        }
        return VMEENCODEFILE(0, tail.c_str());
    }

    // The Base64 method that reads the repair data: MIME when they carry a
    // Base64 transfer-encoding header, else raw. The sending end's header
    // setting decides how they were written, not the receiving end's method.
    std::int16_t base64_method_for(const std::string& data)
    {
        auto file = kernel::DosFile::open(data, kernel::DosFile::Access::Read);
        if (!file)
            return 1;
        std::string head(16384, '\0');
        const auto got = file->read(head.data(), head.size());
        head.resize(got ? *got : 0);
        head = text::to_upper(std::move(head));
        for (std::size_t at = head.find("CONTENT-TRANSFER-ENCODING:"); at != std::string::npos;
             at = head.find("CONTENT-TRANSFER-ENCODING:", at + 1)) {
            std::size_t value = at + 26;
            while (value < head.size() && (head[value] == ' ' || head[value] == '\t'))
                ++value;
            if (head.compare(value, 6, "BASE64") == 0)
                return 0;
        }
        return 1;
    }

    // Decodes the repair data into a work directory and writes them into the
    // damaged file from `size` on; the job result (non-zero when the decode
    // failed or wrote nothing).
    std::int32_t decode_repair_data(const std::string& data, const std::string& damaged, std::int64_t size, bool& write_failed)
    {
        Engine& e = engine();
        WorkDirectory work;
        if (!work)
            return 900;
        e.settings.decode.dir_option = 2;
        e.settings.decode.directory = work.path().substr(0, work.path().size() - 1);
        e.settings.decode.name_first = 0;
        e.settings.decode.dump_option = 0;
        e.settings.decode.log_decodes = 0;
        e.settings.general.auto_overwrite = 1;
        if (e.settings.decode.code_type == 3)
            e.settings.decode.base64_method = base64_method_for(data);
        char out_name[256] = {};
        const std::int32_t result = VMEDECODEFILE(0, data.c_str(), out_name);
        if (result != 0)
            return result;
        // A decode that wrote nothing has failed as well.
        const std::string decoded = out_name;
        if (decoded.empty() || !FileExists(decoded))
            return 426;
        if (!copy_from_offset(decoded, 0, damaged, size, false, pump))
            write_failed = true;
        return 0;
    }

} // namespace

std::int32_t FileSumChecksum(const std::string& path, std::int64_t n)
{
    auto file = kernel::DosFile::open(path, kernel::DosFile::Access::Read);
    if (!file)
        return kNoSum;
    return SumOfBlocks(
        [&file](unsigned char* dest, std::size_t max) -> std::optional<std::size_t> {
            auto got = file->read(dest, max);
            if (!got)
                return std::nullopt;
            return *got;
        },
        n, [] { engine().platform().pump_messages(); });
}

bool WriteRepairFixScript(const std::string& name, std::int64_t size, std::int32_t csum, int code_type)
{
    const std::int32_t sum_f = FileSumChecksum(name, kWholeFile);
    if (sum_f == kNoSum)
        return false;
    std::string dir = encode::engine_encode_state().output_directory;
    if (!dir.empty() && dir.back() != '\\')
        dir += '\\';
    const std::string path = text::to_lower(dir + ScriptPathFor(BareName(name)));
    if (FileExists(path))
        return false;
    return write_new_file(path, FixScriptText(name, size, csum, sum_f, code_type));
}

} // namespace vme::repair

using namespace vme;
using namespace vme::repair;

extern "C" {

int16_t VMECREATEREPAIRSCRIPT(const char* file, int32_t size, int16_t codeType)
{
    if (!file || !ValidSize(size))
        return 0;
    const std::string path = file;
    const std::int32_t sum = FileSumChecksum(path, size);
    if (sum == kNoSum)
        return 0;
    const std::string script = ScriptPathFor(path);
    if (FileExists(script))
        return 0;
    if (!write_new_file(script, CreateScriptText(path, size, sum, codeType)))
        return 0;
    Engine& e = engine();
    if (e.hooks.write_report)
        e.hooks.write_report(kReportDecode, 1, messages::kScriptCreated + script);
    return 1;
}

int16_t VMEEXECUTEREPAIR(const char* scriptPath, const char* fileName, int32_t size, int32_t csum, int32_t sumF,
    int16_t codeType, int16_t fix)
{
    Engine& e = engine();
    RepairScope scope(e, codeType);
    // Values from a script someone else wrote: a sum no file can have, or a
    // negative size, is refused before anything is read or written.
    if (!ValidSize(size) || !ValidSum(csum) || (fix && !ValidSum(sumF)))
        return checksums_differ(e);
    // FILE is offered as a bare name: a script cannot point the repair elsewhere.
    const std::string offered = text::to_lower(BareName(fileName ? fileName : ""));
    const std::optional<std::string> chosen = ask_existing_file(fix ? 4 : 3, offered);
    if (!chosen)
        return 0;

    if (FileSumChecksum(*chosen, size) != csum)
        return checksums_differ(e);

    if (!fix) {
        if (ScriptFileName(*chosen) != text::to_upper(offered)
            && warn(messages::kNameMismatch, kReportEncode, MB_YESNO, IDYES) == IDYES)
            return 0;
        if (encode_repair_data(*chosen, size) != 0) {
            warn(messages::kEncodeFailed, kReportEncode);
            return 0;
        }
        if (!WriteRepairFixScript(*chosen, size, csum, codeType)) {
            warn(messages::kScriptNotCreated, kReportEncode);
            return 0;
        }
        return 1;
    }

    const std::optional<std::string> data
        = ask_existing_file(5, WithExtension(scriptPath ? scriptPath : "", CodeTypeExtension(codeType)));
    if (!data)
        return 0;
    {
        auto target = kernel::DosFile::open(*chosen, kernel::DosFile::Access::Write);
        if (!target || !target->seek(size, 0)) {
            warn(messages::kOutputNotAccessible, kReportDecode);
            return 0;
        }
    }
    bool write_failed = false;
    if (decode_repair_data(*data, *chosen, size, write_failed) != 0) {
        warn(messages::kDecodeFailed, kReportDecode);
        return 0;
    }
    if (write_failed) {
        warn(messages::kOutputNotAccessible, kReportDecode);
        return 0;
    }
    if (FileSumChecksum(*chosen, kWholeFile) != sumF) {
        warn(messages::kRepairedChecksumsDiffer, kReportDecode);
        return 0;
    }
    return 1;
}

} // extern "C"
