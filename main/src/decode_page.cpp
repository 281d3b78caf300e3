/*
 * Loads and saves the decode settings page and edits its extension list. Loading fills a
 * DecodePage from the file; the add and delete functions then work on a plain list of strings in
 * memory. Saving queues edits in the shared pass and writes nothing itself, so a refusal halfway
 * leaves edits queued that count only if the caller commits. extension_associations turns such a
 * list into file association entries.
 */
#include <velmora/configuration.h>
#include <velmora/main_texts.h>

#include <text/ascii.h>

namespace velmora {

namespace {

constexpr const char* kDecode = "Decode";

// Keys count from 1, so list element 0 is stored as Ext1.
std::string ext_key(std::size_t index)
{
    return "Ext" + std::to_string(index);
}


} // namespace

DecodePage load_decode_page(const SettingsFile& file)
{
    DecodePage page;
    page.dump_files = file.read_int(kDecode, "TempDirOn") == 1;
    page.run_decoded = file.read_flag(kDecode, "RunDecoded");
    page.sort_by_extension = file.read_int(kDecode, "ForceExtSort") == 1;
    page.unzip_after = file.read_flag(kDecode, "UNZIPAfter");
    page.tandrel_first = file.read_flag(kDecode, "Tandrel");
    page.dir_option = static_cast<std::int16_t>(file.read_int(kDecode, "DirOption"));
    page.directory = file.read_dir(kDecode, "Directory");
    DecodeExtensionTable table;
    table.assign(decode_extension_list(file));
    page.extensions = table.entries();
    // Remembers how many extensions were loaded, so that saving a shorter list can erase the
    // leftover keys.
    page.loaded_count = page.extensions.size();
    page.code_type = static_cast<std::int16_t>(file.read_int(kDecode, "CodeType"));
    page.name_user = file.read_int(kDecode, "SetNameFirst") == 1;
    return page;
}

std::optional<PageRefusal> save_decode_page(const DecodePage& page, PassContext& pass)
{
    SettingsChanges& out = pass.changes;
    out.set_flag(kDecode, "TempDirOn", page.dump_files);
    out.set_flag(kDecode, "RunDecoded", page.run_decoded);
    out.set_flag(kDecode, "ForceExtSort", page.sort_by_extension);
    out.set_flag(kDecode, "UNZIPAfter", page.unzip_after);
    out.set_flag(kDecode, "Tandrel", page.tandrel_first);
    out.set_int(kDecode, "DirOption", page.dir_option);

    // The directory is stored as checked_directory returns it, lower-cased and possibly rewritten
    // by the engine, not as typed.
    const auto directory = checked_directory(page.directory, pass.engine);
    if (!directory)
        return PageRefusal { 1, texts::invalid_set_directory, "Decode Directory" };
    out.set(kDecode, "Directory", *directory);

    // The page never lets the list empty; a list that is empty anyway keeps
    // the file's list rather than turning it into the built-in one.
    if (!page.extensions.empty()) {
        const std::size_t count = std::min(page.extensions.size(), DecodeExtensionTable::kCapacity);
        out.set_int(kDecode, "DecExtNum", static_cast<std::int32_t>(count));
        for (std::size_t i = 1; i <= count; ++i)
            out.set(kDecode, ext_key(i), page.extensions[i - 1].substr(0, DecodeExtensionTable::kCellLength));
        // With five extensions loaded and three left, Ext1 to Ext3 are rewritten and Ext4 and Ext5
        // erased. Without this the old keys would stay in the file beyond DecExtNum.
        for (std::size_t i = count + 1; i <= page.loaded_count; ++i)
            out.erase_key(kDecode, ext_key(i));
    }

    // Code type 2 needs a stored table that passes valid_code_table; otherwise the page is refused
    // before the code type is queued.
    if (page.code_type == 2 && !valid_code_table(pass.file.read_text("Velmora", "Table", "")))
        return PageRefusal { 1, texts::you_must_first_create_a_valid_code_table, "Decode Code Type" };
    out.set_int(kDecode, "CodeType", page.code_type);
    out.set_flag(kDecode, "SetNameFirst", page.name_user);
    return std::nullopt;
}

// Adds one typed extension in its stored form, dotted and upper-case: "uu" is appended as ".UU".
// On false the list is unchanged.
bool add_decode_extension(std::vector<std::string>& list, std::string_view text, Engine& engine)
{
    if (text.empty() || list.size() >= DecodeExtensionTable::kCapacity)
        return false;
    if (text.find_first_of(" \t") != std::string_view::npos)
        return false;
    std::string extension(text);
    // The engine receives the string's address and may change it, so the dot and length checks
    // come after this call.
    if (engine.ok_file_name(nullptr, nullptr, &extension) != 0)
        return false;
    if (extension.front() != '.')
        extension.insert(extension.begin(), '.');
    // A dot and one to three characters after it, and no second dot.
    if (extension.size() < 2 || extension.size() > DecodeExtensionTable::kCellLength || extension.find('.', 1) != std::string::npos)
        return false;
    list.push_back(text::to_upper(extension));
    return true;
}

// Refuses to remove the last remaining entry, which keeps the list from becoming empty.
std::optional<DeletedExtension> delete_decode_extension(std::vector<std::string>& list, int selected)
{
    if (selected < 0 || static_cast<std::size_t>(selected) >= list.size() || list.size() <= 1)
        return std::nullopt;
    // The text is copied before the erase, which destroys the element.
    DeletedExtension deleted { list[static_cast<std::size_t>(selected)], selected };
    list.erase(list.begin() + selected);
    // The selection stays at the same index, now the next entry, unless the last one went:
    // deleting index 2 of three entries selects index 1.
    if (static_cast<std::size_t>(deleted.selection) >= list.size())
        deleted.selection = static_cast<int>(list.size()) - 1;
    return deleted;
}

std::vector<Association> extension_associations(const std::vector<std::string>& list, const std::string& program_path)
{
    std::vector<Association> entries;
    for (const std::string& extension : list) {
        // substr(1) below throws on an empty string, and a lone dot would give an empty extension
        // name.
        if (extension.size() < 2)
            continue;
        // For ".UUE" the entry pairs "uue" with the lower-cased program path followed by " ^.uue".
        entries.push_back({ text::to_lower(extension.substr(1)), text::to_lower(program_path + " ^" + extension) });
    }
    return entries;
}

} // namespace velmora
