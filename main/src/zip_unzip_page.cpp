/*
 * Loads and saves the "ZIP/UNZIP" settings: the two programs with their parameters, the archive
 * extension, the target directory and how the window is shown. Saving records into the pass's
 * changes and stops with a refusal at a bad extension or directory, keeping what was recorded
 * before. Program paths equal to the built-in default are erased rather than stored.
 */
#include <velmora/zip_unzip_page.h>
#include <velmora/main_texts.h>

#include <text/ascii.h>

namespace velmora {

namespace {

constexpr const char* kZip = "ZIP/UNZIP";

// The program's path in lower case; the key goes when the field is empty or
// holds exactly the built-in name, so the reader's default applies.
void set_program(SettingsChanges& out, const char* key, const std::string& path)
{
    const SettingKey* entry = find_setting(kZip, key);
    // Both the entry and its default may be null, so they are tested before the comparison. The
    // path is compared as typed, before lower-casing, so a default name typed in another case is
    // stored.
    if (path.empty() || (entry && entry->default_value && path == entry->default_value))
        out.erase_key(kZip, key);
    else
        out.set(kZip, key, text::to_lower(path));
}

} // namespace

std::optional<std::string> normalize_zip_extension(std::string_view text)
{
    // "Default" names the encode extension only.
    if (text::same_text(text, "default"))
        return std::nullopt;
    return normalize_encode_extension(text);
}

ZipUnzipPage load_zip_unzip_page(const SettingsFile& file)
{
    ZipUnzipPage page;
    page.zip_path = file.read_text(kZip, "ZipPath");
    page.zip_param = file.read_text(kZip, "ZipParam");
    page.unzip_path = file.read_text(kZip, "UnZipPath");
    page.unzip_param = file.read_text(kZip, "UnZipParam");
    page.extension = file.read_text(kZip, "ZipExt");
    page.dir_option = static_cast<std::int16_t>(file.read_int(kZip, "SetUnZipDir"));
    // When the temporary directory is shown in its place below, saving the page stores that
    // directory as UnZipDir.
    page.directory = file.read_dir(kZip, "UnZipDir");
    // Unzipped files left to the home directory are shown going to the temporary one.
    if (page.directory == file.home_directory())
        page.directory = file.read_dir("Velmora", "TempDirectory");
    // Values other than 0 and 2 load as Normal, which saving writes back as 1.
    switch (file.read_int(kZip, "ZipShow")) {
    case 0: page.show = ZipShow::Hidden; break;
    case 2: page.show = ZipShow::Minimized; break;
    default: page.show = ZipShow::Normal; break;
    }
    return page;
}

std::optional<PageRefusal> save_zip_unzip_page(const ZipUnzipPage& page, PassContext& pass)
{
    SettingsChanges& out = pass.changes;
    set_program(out, "ZipPath", page.zip_path);
    out.set_or_erase(kZip, "ZipParam", page.zip_param);
    set_program(out, "UnZipPath", page.unzip_path);
    out.set_or_erase(kZip, "UnZipParam", page.unzip_param);
    const auto extension = normalize_zip_extension(page.extension);
    if (!extension)
        return PageRefusal { 4, texts::invalid_entry, "ZIP File Extension" };
    // Stores the normalized extension, not the typed text.
    out.set(kZip, "ZipExt", *extension);
    out.set_int(kZip, "SetUnZipDir", page.dir_option);
    const auto directory = checked_directory(page.directory, pass.engine);
    if (!directory)
        return PageRefusal { 4, texts::invalid_unzipped_files_directory, "UNZIP Directory" };
    out.set(kZip, "UnZipDir", *directory);
    switch (page.show) {
    case ZipShow::Normal: out.set_int(kZip, "ZipShow", 1); break;
    case ZipShow::Minimized: out.set_int(kZip, "ZipShow", 2); break;
    case ZipShow::Hidden:
        out.set_int(kZip, "ZipShow", 0);
        // The warning only informs; the hidden setting is already recorded.
        if (page_warnings_on(pass.file))
            pass.tell(pass_warning(texts::warning_2306_please_read_the_help_file_before,
                "Hidden ZIP/UNZIP Window"));
        break;
    }
    return std::nullopt;
}

} // namespace velmora
