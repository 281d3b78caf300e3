// Exports of the engine's services: the message routine, event sounds and
// the file-name routines.
#include "exports/c_strings.h"
#include "frame/engine.h"
#include "services/engine_file.h"
#include "services/file_names.h"
#include "services/tell_user.h"

#include <vmengine.h>
#include <win/dos.h>

using namespace vme;

extern "C" {

// The name found for the event goes through keep_sound_file, and the pointer returned is the one
// that call hands back, so the caller never gets a pointer into a temporary of this function.
const char* VMEMMSOUND(int16_t index)
{
    Engine& e = engine();
    return e.keep_sound_file(event_sound_file(e, index));
}

int16_t VMETELLUSER(VME_HWND owner, const char* text, const char* caption, uint16_t style, uint16_t beep,
    int16_t soundIndex, int16_t defaultAnswer, int16_t level)
{
    // Null text or caption is passed on as an empty string, and the answer is narrowed to 16 bits
    // for the caller.
    return static_cast<int16_t>(tell_user(engine(), owner, text ? text : "", caption ? caption : "", style, beep,
        soundIndex, defaultAnswer, level));
}

void VMENORMALIZEDIR(char* dir, int16_t addSlash)
{
    auto text = read_c_string(dir);
    if (!text)
        return;
    // The directory is edited in a copy and then written over the caller's string; an unreadable
    // one is left untouched.
    normalize_directory(*text, addSlash != 0);
    write_c_string(dir, *text);
}

int16_t VMEOKFILENAME(char* dir, const char* name, char* ext)
{
    Engine& e = engine();
    const auto exists = [&e](const std::string& d) { return e.platform().directory_exists(d); };

    // Each part is checked only when given; an unreadable part fails its check.
    bool dir_bad = false;
    if (dir) {
        auto text = read_c_string(dir);
        dir_bad = !text || !check_directory(*text, exists);
        // The text goes back even when the check failed, since check_directory may have completed
        // it with a trailing backslash.
        if (text)
            write_c_string(dir, *text);
    }
    bool name_bad = false;
    if (name) {
        // The name is only judged, never changed, so unlike the directory and the extension
        // nothing is written back.
        const auto text = read_c_string(name);
        name_bad = !text || !is_valid_base_name(*text);
    }
    bool ext_bad = false;
    if (ext) {
        auto text = read_c_string(ext);
        ext_bad = !text || !check_extension(*text);
        if (text)
            write_c_string(ext, *text);
    }

    // The code of the last failing check.
    NameCheck result = NameCheck::Ok;
    // Later tests overwrite earlier ones: a missing directory together with a bad extension
    // returns BadExtension, and the directory's failure goes unreported.
    if (dir_bad)
        result = NameCheck::DirectoryMissing;
    if (name_bad)
        result = NameCheck::BadName;
    if (ext_bad)
        result = NameCheck::BadExtension;
    return static_cast<int16_t>(result);
}

int16_t VMEFILEEXISTS(const char* path)
{
    const auto text = read_c_string(path);
    // An unreadable or empty path counts as not existing, without asking the platform.
    if (!text || text->empty())
        return 0;
    Engine& e = engine();
    // Opening the file is tried only when the search did not find it; either success is enough.
    return e.platform().file_found(*text) || e.platform().can_open_for_reading(*text) ? 1 : 0;
}

int16_t VMEFILESPLIT(const char* path, char* dir, char* name, char* ext)
{
    // A path longer than a field holds is not cut into another one: it splits into nothing.
    const std::string text = read_c_string(path).value_or("");
    const SplitPath parts = split_path(text);
    // All three fields are written even for an empty split, so the caller never keeps the parts of
    // an earlier path.
    write_c_string(dir, parts.directory);
    write_c_string(name, parts.name);
    write_c_string(ext, parts.extension);
    return static_cast<int16_t>(parts.flags);
}

} // extern "C"

extern "C" {

int16_t VMECLOSET(int32_t file, VME_HWND owner)
{
    return static_cast<int16_t>(close_checked(engine(), file, FileKind::Text, owner));
}

int16_t VMECLOSEF(int32_t file, VME_HWND owner)
{
    return static_cast<int16_t>(close_checked(engine(), file, FileKind::Untyped, owner));
}

} // extern "C"
