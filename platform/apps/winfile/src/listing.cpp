// The directory a File Manager window lists and the selection in it.
#include "file_manager.h"

#include <apps/winfile.h>

#include <text/ascii.h>
#include <win/dos.h>
#include <win/user.h>

#include <algorithm>
#include <cstring>

namespace apps::winfile {

namespace {

std::string with_backslash(std::string directory)
{
    if (!directory.empty() && directory.back() != '\\')
        directory += '\\';
    return directory;
}

std::string item_text(HWND list, int index)
{
    const auto length = SendMessage(list, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
    if (length < 0)
        return {};
    // One byte more than the length, for the NUL that LB_GETTEXT writes; it is cut off again
    // below.
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(index), win::lparam_from(text.data()));
    text.resize(static_cast<std::size_t>(length));
    return text;
}

// An error answer is negative and counts as no selection. The indexes come in list order, whatever
// order the rows were clicked in.
std::vector<int> selected_indexes(HWND list)
{
    const auto count = SendMessage(list, LB_GETSELCOUNT, 0, 0);
    if (count <= 0)
        return {};
    std::vector<int> indexes(static_cast<std::size_t>(count));
    SendMessage(list, LB_GETSELITEMS, static_cast<WPARAM>(count), win::lparam_from(indexes.data()));
    return indexes;
}

} // namespace

// Blanks around the tail are dropped, those inside are kept. A name that cannot be resolved or is
// no existing directory falls back to the current one without an error.
std::string directory_from_command_line(const std::string& tail)
{
    const auto first = tail.find_first_not_of(" \t");
    if (first != std::string::npos) {
        const auto last = tail.find_last_not_of(" \t");
        std::string named = tail.substr(first, last - first + 1);
        if (auto full = kernel::full_dos_path(named); full && DirectoryExists(*full))
            return with_backslash(*full);
    }
    return with_backslash(GetDir(0));
}

void list_directory(FileManager& manager)
{
    const HWND list = list_of(manager.window);
    SendMessage(list, LB_RESETCONTENT, 0, 0);
    std::vector<std::string> names;
    TSearchRec found;
    // The mask asks for no directories, so subdirectories stay out of the list.
    for (int error = FindFirst(manager.directory + "*.*", faArchive | faReadOnly, found); error == 0; error = FindNext(found))
        names.push_back(found.Name);
    FindClose(found);
    // The list box is created without a sorting style, so this order is the one shown: Alpha.txt
    // comes before beta.bin because case is ignored.
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) { return text::to_lower(a) < text::to_lower(b); });
    for (const auto& name : names)
        SendMessage(list, LB_ADDSTRING, 0, win::lparam_from(name.c_str()));
}

int selected_count(const FileManager& manager)
{
    return static_cast<int>(selected_indexes(list_of(manager.window)).size());
}

// The index counts selected files, not rows: with rows 0 and 2 selected, index 1 is row 2. On
// false the record is left as it was.
bool selected_file(const FileManager& manager, int index, FMS_GETFILESEL& record)
{
    const HWND list = list_of(manager.window);
    const auto indexes = selected_indexes(list);
    if (index < 0 || index >= static_cast<int>(indexes.size()))
        return false;
    const std::string path = manager.directory + item_text(list, indexes[static_cast<std::size_t>(index)]);
    // A path that does not fit with its NUL is refused, not cut, since a shortened path would name
    // another file.
    if (path.size() >= sizeof record.szName)
        return false;
    record = {};
    std::memcpy(record.szName, path.c_str(), path.size() + 1);
    const auto size = FileSizeByName(path);
    // The record holds 32 bits: a larger file is given as 0xFFFFFFFF, and a size that cannot be
    // read as 0.
    record.dwSize = size > 0 ? static_cast<DWORD>(std::min<std::int64_t>(size, 0xFFFFFFFF)) : 0;
    const LONG age = FileAge(path);
    if (age != -1) {
        // The age packs the DOS date in the high word and the time in the low one. When it is -1
        // both fields keep the zeros set above.
        record.wTime = LOWORD(static_cast<DWORD>(age));
        record.wDate = HIWORD(static_cast<DWORD>(age));
    }
    const int attributes = FileGetAttr(path);
    record.bAttr = attributes < 0 ? 0 : static_cast<BYTE>(attributes);
    return true;
}

std::vector<std::string> listed_files(HWND fileManager)
{
    const HWND list = list_of(fileManager);
    std::vector<std::string> names;
    const auto count = SendMessage(list, LB_GETCOUNT, 0, 0);
    for (int i = 0; i < count; ++i)
        names.push_back(item_text(list, i));
    return names;
}

} // namespace apps::winfile
