/*
 * Fills an EngineServices with lambdas that wrap the engine's exported functions. Text goes to the
 * directory and path exports through fixed 256-byte buffers, and results are copied into a
 * std::string before those buffers go out of scope.
 */
#include <velmora/engine_services.h>

#include <vmengine.h>

#include <cstring>

namespace velmora {

namespace {

// A copy of at most 255 characters in a 256-byte buffer, as the exports take them.
struct ExportBuffer {
    explicit ExportBuffer(std::string_view text)
    {
        const std::string copy = common::ShortStrToCStr(text);
        std::memcpy(bytes, copy.data(), copy.size());
    }
    // The zero fill supplies the terminator after a copy of up to 255 characters.
    char bytes[256] = {};
};

} // namespace

common::EngineServices VmengineServices()
{
    common::EngineServices services;
    services.normalize_directory = [](std::string_view dir, bool add_slash) {
        ExportBuffer buffer(dir);
        // The export works in place: the same buffer carries the directory in and the result out.
        VMENORMALIZEDIR(buffer.bytes, add_slash ? 1 : 0);
        return std::string(buffer.bytes);
    };
    services.name_part = [](std::string_view path) {
        const ExportBuffer whole(path);
        char dir[256] = {}, name[256] = {}, ext[256] = {};
        VMEFILESPLIT(whole.bytes, dir, name, ext);
        return std::string(name);
    };
    services.tell_user = [](HWND owner, const std::string& text, const std::string& caption, UINT style, UINT beep,
                             int sound_index, int default_answer, int level) {
        // The numeric arguments are narrowed to 16 bits, so higher bits of style or beep are lost
        // here.
        return static_cast<int>(VMETELLUSER(owner, text.c_str(), caption.c_str(), static_cast<std::uint16_t>(style),
            static_cast<std::uint16_t>(beep), static_cast<std::int16_t>(sound_index),
            static_cast<std::int16_t>(default_answer), static_cast<std::int16_t>(level)));
    };
    return services;
}

} // namespace velmora
