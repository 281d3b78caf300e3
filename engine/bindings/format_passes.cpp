// Binds the MIME content-type choice and the decode percentage into the
// encode framework when the engine library is loaded. The encode and decode
// passes come from the engine's table of passes.
#include "engine_binding.h"

#include "frame/engine.h"

#include <decode/decode_engine.h>
#include <decode/decode_services.h>
#include <encode/engine_services.h>
#include <win/dos.h>

#include <dlfcn.h>

#include <filesystem>

#if HAVE_VME_MIME
#include <mime/mime.h>
#endif

namespace {

#if HAVE_VME_MIME
// The table built beside this library, for an engine directory that has
// none of its own yet (nothing has installed one there).
vme::mime::MimeTypeTable shipped_mime_table()
{
    Dl_info info {};
    if (dladdr(reinterpret_cast<void*>(&shipped_mime_table), &info) == 0 || !info.dli_fname)
        return {};
    auto dir = kernel::linux_to_dos(std::filesystem::path(info.dli_fname).parent_path());
    if (!dir)
        return {};
    return vme::mime::read_mime_table(*dir + "\\");
}
#endif

const bool bound = [] {
    auto& encode = vme::encode::encode_services();
#if HAVE_VME_MIME
    encode.choose_content_type = [](const std::string& name, std::span<const std::uint8_t> sample) -> std::optional<std::string> {
        vme::Engine& e = vme::engine();
        vme::mime::ContentTypeRequest request;
        request.file_name = name;
        request.code_type = e.settings.encode.code_type & 0xFF;
        request.guess = e.settings.encode.guess_content_type != 0;
        request.sample = sample;
        vme::mime::MimeTypeTable table = vme::mime::read_mime_table(vme::decode::engine_directory(e));
        if (!table.has_data())
            table = shipped_mime_table();
        return vme::mime::ChooseMimeContentType(request, table, vme::mime::display_content_type_form());
    };
#endif
    encode.decode_percent = [] { return static_cast<std::uint16_t>(vme::decode::library_decode_engine().file_percent()); };
    return true;
}();

} // namespace
