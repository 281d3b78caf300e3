/*
 * Gathers the file name, sample and encode settings into one request and resolves it against a
 * MIME type table. The table in the engine's library directory comes first; the one next to this
 * shared library is used only when that has no data.
 */
#include "engine_content_type.h"

#include "engine_binding.h"
#include "frame/engine.h"

#include <mime/mime.h>
#include <win/dos.h>

#include <dlfcn.h>

#include <filesystem>

namespace vme::encode {

namespace {

    // The table built beside this library, for an engine directory that has
    // none of its own yet (nothing has installed one there).
    mime::MimeTypeTable shipped_mime_table(FilePort& port)
    {
        // The function's own address lets dladdr report which loaded library contains it, and so
        // where that library lies on disk.
        Dl_info info {};
        if (dladdr(reinterpret_cast<void*>(&shipped_mime_table), &info) == 0 || !info.dli_fname)
            return {};
        auto dir = kernel::linux_to_dos(std::filesystem::path(info.dli_fname).parent_path());
        if (!dir)
            return {};
        return mime::read_mime_table(port, *dir + "\\");
    }

} // namespace

std::optional<std::string> choose_engine_content_type(Engine& e, const std::string& name, std::span<const std::uint8_t> sample)
{
    mime::ContentTypeRequest request;
    request.file_name = name;
    // Only the low byte counts, so 0x0102 is passed as 2.
    request.code_type = e.settings.encode.code_type & 0xFF;
    request.guess = e.settings.encode.guess_content_type != 0;
    request.sample = sample;
    FilePort& port = e.platform().file_port();
    mime::MimeTypeTable table = mime::read_mime_table(port, e.library_directory());
    if (!table.has_data())
        table = shipped_mime_table(port);
    return mime::ChooseMimeContentType(request, table, mime::display_content_type_form());
}

} // namespace vme::encode
