// Exports of the engine frame: the handshake, ownership, status texts and
// the data-buffer protocol.
#include "exports/c_strings.h"
#include "frame/engine.h"
#include "frame/message_number.h"
#include "frame/version.h"
#include "services/file_names.h"
#include "services/tell_user.h"

#include <text/ascii.h>
#include <vmengine.h>

#include <cstdio>

using namespace vme;

namespace {

constexpr UINT kIconError = 0x10; // MB_ICONHAND
constexpr int kSoundError = 7;

// Packs the owner into the low word and the code into the high word: owner 0x1234 with code 2
// gives 0x00021234.
int32_t owner_and_code(HWND owner, std::uint16_t code)
{
    return static_cast<int32_t>(static_cast<std::uint32_t>(owner) | (static_cast<std::uint32_t>(code) << 16));
}

std::string version_mismatch_text(std::uint16_t major, std::uint16_t minor)
{
    char text[200];
    // The format must take four integers, the caller's version first and then the engine's.
    // snprintf cuts a longer text to fit the buffer.
    std::snprintf(text, sizeof text, kVersionMismatchFormat, major, minor, kCurrentVersion.major, kCurrentVersion.minor);
    return text;
}

// The settings path must name an existing directory and an 8.3 file.
bool ini_path_accepted(Engine& e, const std::string& path)
{
    SplitPath parts = split_path(path);
    // A bare file name is checked as if it stood in the Windows directory. Only this local copy is
    // filled in; the caller stores the path as it was given.
    if (parts.directory.empty())
        parts.directory = e.windows_directory_slash();
    const auto exists = [&e](const std::string& d) { return e.platform().directory_exists(d); };
    return check_file_name(&parts.directory, &parts.name, &parts.extension, exists) == NameCheck::Ok;
}

} // namespace

extern "C" {

// Checks version, window and settings path in that order and returns at the first failure. The
// engine counts as initialised only when all of them pass, so a refused caller can try again. The
// minor version comes before the major one in the parameters.
int32_t VMEINITDLL(VME_HWND owner, uint16_t progressMessage, uint16_t minor, uint16_t major, const char* iniPath)
{
    Engine& e = engine();
    // A second caller changes nothing and learns from the low word who owns the engine.
    if (e.frame.initialised)
        return owner_and_code(e.frame.owner, VME_INIT_ALREADY);

    if (!is_compatible_version(major, minor)) {
        // The new owner has not been checked yet, so the message goes to the recorded one.
        tell_user(e, e.frame.owner, version_mismatch_text(major, minor), kProductName, kIconError, kIconError,
            kSoundError, 0, 2);
        return owner_and_code(e.frame.owner, VME_INIT_BAD_VERSION);
    }
    if (!e.platform().is_window(owner))
        return owner_and_code(e.frame.owner, VME_INIT_NOT_A_WINDOW);

    // The owner is recorded even when the settings path is refused.
    e.frame.owner = owner;
    const auto path = read_c_string(iniPath);
    if (!path || !ini_path_accepted(e, *path))
        return owner_and_code(owner, VME_INIT_BAD_INI_PATH);

    e.frame.ini_path = *path;
    e.set_owner(owner);
    e.frame.progress_message = choose_message_number(progressMessage, kDefaultEngineUpdate);
    e.init_variables();
    // Set last, after the variables are ready, because other exports take this flag as the sign of
    // a usable engine.
    e.frame.initialised = true;
    return owner_and_code(owner, VME_INIT_OK);
}

// With -1 this only reports the owner, even before initialisation. Any other value is cut to 16
// bits and becomes the new owner if it is a window; the old owner is returned, or -1 on refusal.
int32_t VMEQUERYDLLOWNER(int32_t newOwner)
{
    Engine& e = engine();
    if (newOwner == -1)
        return e.frame.owner;
    const auto window = static_cast<HWND>(newOwner & 0xFFFF);
    if (!e.frame.initialised || !e.platform().is_window(window))
        return -1;
    const HWND old = e.frame.owner;
    e.set_owner(window);
    return old;
}

void VMERESETDLL(int32_t owner)
{
    Engine& e = engine();
    // -1 resets regardless of the owner. Any other caller must be the owner, and a mismatch is
    // ignored without notice. After a reset VMEINITDLL can run again.
    if (owner != -1 && owner != static_cast<int32_t>(e.frame.owner))
        return;
    e.set_owner(0);
    e.frame.initialised = false;
}

void VMECLOSEUPSHOP(int16_t encode)
{
    Engine& e = engine();
    // Any nonzero value selects the encode side. A hook that is not set makes the call a no-op.
    const auto& cleanup = encode ? e.hooks.encode_cleanup : e.hooks.decode_cleanup;
    if (cleanup)
        cleanup();
}

const char* VMEGETINPUTFILEDATA(void)
{
    Engine& e = engine();
    // Decoding is tested first and wins if both flags are set. Its text is returned as it stands,
    // while the encode path is lowercased; with no job running the result is empty.
    if (e.job.flags.decoding)
        return e.keep_returned_text(e.job.decode_input_display);
    if (e.job.flags.encoding)
        return e.keep_returned_text(text::to_lower(e.job.encode_input_path));
    return e.keep_returned_text({});
}

const char* VMEGETOUTPUTFILEDATA(void)
{
    Engine& e = engine();
    return e.keep_returned_text(e.settings.encode.email_mode ? std::string(kEmailPostData) : e.job.output_name);
}

void VMESETTOTALJOBPERCENT(int16_t useCaller, uint16_t percent)
{
    Engine& e = engine();
    e.job.use_caller_percent = useCaller != 0;
    // Stored even when useCaller is 0, so the value is kept although the flag is off.
    e.job.caller_percent = percent;
}

// The pointer leads straight into the job's string, so it is valid only until that text changes.
const char* VMEGETDONETEXT(void) { return engine().job.done_text.c_str(); }

int16_t VMEGETUPDATEINFO(char* title)
{
    // The caller's buffer needs room for 256 characters including the NUL. A null title is skipped
    // and the code is still returned.
    write_c_string(title, engine().job.update_title);
    return static_cast<int16_t>(UpdateInfoCode());
}

void VMEGETEMAILPOSTDATA(EMailPostData* data)
{
    if (!data)
        return;
    Engine& e = engine();
    if (e.email_record) {
        *data = *e.email_record;
        return;
    }
    *data = EMailPostData {};
    // Without a record the caller gets an empty one that still counts one part, not zero.
    data->parts = 1;
}

int16_t VMESETEMAILPOSTDATA(const EMailPostData* data)
{
    Engine& e = engine();
    if (!data)
        return 0;
    // A caller that queues a mail outside e-mail mode (an upgrade request)
    // hands in the only record there is: it is kept, not refused.
    if (!e.email_record)
        e.email_record.emplace();
    e.email_record->flag = data->flag;
    e.email_record->parts = data->parts;
    // The caller's strings may lack their NUL; the record's never do.
    write_c_string(e.email_record->path, std::string(data->path, strnlen(data->path, sizeof data->path)),
        sizeof e.email_record->path);
    write_c_string(e.email_record->subject, std::string(data->subject, strnlen(data->subject, sizeof data->subject)),
        sizeof e.email_record->subject);
    return 1;
}

const char* VMENGINECOMPILEINFO(void) { return kCompileInfo; }

int32_t VMEENCODETOBUF(const char* inputFile, uint16_t message)
{
    Engine& e = engine();
    e.buffer.begin_encode_job(message);
    // Set before the hook runs, since the marker takes the place of a file name and tells the job
    // to write to the buffer.
    e.job.output_name = kToDataBuffer;
    // A null input name becomes an empty string. With no encoder hooked in, the job's current
    // result is returned instead.
    const int32_t result = e.hooks.encode_file ? e.hooks.encode_file(0, inputFile ? inputFile : "")
                                               : static_cast<int32_t>(e.job.result.value());
    e.buffer.end_job();
    return result;
}

void VMEGETENCODEBUF(unsigned char* dest, uint16_t* count)
{
    engine().buffer.take_encode_block(dest, count);
}

int32_t VMEDECODEFROMBUF(char* outName, uint16_t message)
{
    Engine& e = engine();
    e.buffer.begin_decode_job(message);
    // The input name is empty because the data arrives through the buffer; outName goes to the
    // hook unchanged.
    const int32_t result = e.hooks.decode_file ? e.hooks.decode_file(0, "", outName)
                                               : static_cast<int32_t>(e.job.result.value());
    e.buffer.end_job();
    return result;
}

void VMESENDDECODEBUF(const unsigned char* source, int16_t count)
{
    engine().buffer.deliver_decode_block(source, count);
}

} // extern "C"
