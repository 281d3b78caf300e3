/*
 * Empties the directories named in the settings and tells beforehand whether they hold anything to
 * delete. Paths pass through clean_directory_of, which gives one spelling, lower case with a
 * single closing backslash, so that names can be appended and directories compared directly.
 * IsProtectedDir is a separate test that clean_directory does not make itself, so a caller that
 * wants it must ask first. The person's answers come in through the callbacks of CleanQuestions.
 */
#include <velmora/clean_dirs.h>

#include <text/ascii.h>
#include <win/dos.h>

#include <filesystem>
#include <vector>

namespace velmora {

namespace {

constexpr int kFileAttributes = faReadOnly | faHidden | faSysFile | faArchive;

bool same_directory(const std::string& a, const std::string& b)
{
    // An empty b matches nothing, so a system directory that is not set never counts as a hit.
    return !b.empty() && text::same_text(clean_directory_of(a), clean_directory_of(b));
}

// A regular file, not a link to one nor a device.
bool is_regular_file(const std::string& path)
{
    const auto linux_path = kernel::dos_to_linux(path);
    if (!linux_path)
        return false;
    std::error_code error;
    // The status is that of the name itself, not of a link's target. The error_code form does not
    // throw, and a missing file is simply not regular.
    return std::filesystem::symlink_status(*linux_path, error).type() == std::filesystem::file_type::regular;
}

} // namespace

const std::array<CleanTarget, 4>& clean_targets()
{
    static const std::array<CleanTarget, 4> targets = { {
        { 1, "Encode", "Directory", "&Encode: ", "CleanEncode", "Encode:" },
        { 2, "Decode", "Directory", "&Decode: ", "CleanDecode", "Decode:" },
        { 3, "Velmora", "TempDirectory", "&Temp: ", "CleanTemp", "Temp:" },
        { 4, "ZIP/UNZIP", "UnZipDir", "&UNZIP: ", "CleanZUZ", "UNZIP:" },
    } };
    return targets;
}

std::string clean_directory_of(const std::string& stored)
{
    std::string dir = text::to_lower(std::string(text::trim(stored)));
    while (dir.size() > 1 && dir.back() == '\\' && dir[dir.size() - 2] == '\\')
        dir.pop_back();
    if (!dir.empty() && dir.back() != '\\')
        dir += '\\';
    return dir;
}

bool IsProtectedDir(const std::string& directory, const SystemDirectories& system)
{
    const std::string dir = clean_directory_of(directory);
    // Doubt counts as protected: an empty name, a missing directory and a path that cannot be made
    // absolute all give true.
    if (dir.empty() || !DirectoryExists(dir))
        return true;
    const auto full = kernel::full_dos_path(dir);
    if (!full)
        return true;
    const std::string absolute = clean_directory_of(*full);
    // A drive root ("c:\"), and the directories of the programs and of the system.
    if (absolute.size() <= 3 || same_directory(absolute, system.program) || same_directory(absolute, system.windows)
        || same_directory(absolute, system.system))
        return true;
    for (const char* boot_file : { "msdos.sys", "io.sys", "command.com", "386spart.par" })
        if (FileExists(absolute + boot_file))
            return true;
    return false;
}

bool directory_has_files(const std::string& directory)
{
    const std::string dir = clean_directory_of(directory);
    if (dir.empty())
        return false;
    TSearchRec found;
    bool any = false;
    for (int error = FindFirst(dir + "*.*", kFileAttributes, found); error == 0 && !any; error = FindNext(found))
        any = !(found.Attr & faDirectory);
    FindClose(found);
    return any;
}

bool DirsHaveFiles(int n, const SettingsFile& settings, bool clipboard_has_text)
{
    // n is 0 for everything, 1 to 4 for one target and 5 for the clipboard, which has no entry in
    // the table.
    for (const auto& target : clean_targets())
        if ((n == 0 || n == target.number) && directory_has_files(settings.read_dir(target.section, target.key)))
            return true;
    return (n == 0 || n == 5) && clipboard_has_text;
}

CleanEnd clean_directory(const std::string& directory, const std::string& mask, const CleanQuestions& questions)
{
    const std::string dir = clean_directory_of(directory);
    if (dir.empty())
        return CleanEnd::Done;
    // The names are taken first: the search is not disturbed by the deletions.
    std::vector<std::pair<std::string, int>> files;
    TSearchRec found;
    for (int error = FindFirst(dir + mask, kFileAttributes, found); error == 0; error = FindNext(found))
        if (!(found.Attr & faDirectory))
            files.emplace_back(found.Name, found.Attr);
    FindClose(found);
    for (const auto& [name, attributes] : files) {
        const std::string path = dir + name;
        if (questions.deleting)
            questions.deleting(text::to_lower(path));
        bool skip = !is_regular_file(path);
        // Read-only, hidden and system files are put to the person only when warnings are on and
        // the callback is set; otherwise their attributes are cleared without a question, ahead of
        // the deletion.
        if (!skip && (attributes & (faReadOnly | faHidden | faSysFile))) {
            if (questions.warnings && questions.delete_protected && !questions.delete_protected(text::to_lower(path)))
                skip = true;
            else
                FileSetAttr(path, faArchive);
        }
        // A failed deletion ends the run only if delete_failed says no; without that callback the
        // next file follows.
        if (!skip && !DeleteFile(path.c_str()) && questions.delete_failed && !questions.delete_failed(text::to_lower(path)))
            return CleanEnd::Ended;
        if (questions.after_file && questions.after_file())
            return CleanEnd::Cancelled;
    }
    return CleanEnd::Done;
}

} // namespace velmora
