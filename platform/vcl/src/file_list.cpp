// The file list box over the DOS file layer's FindFirst.
#include <vcl/stdctrls.h>

#include <text/ascii.h>
#include <win/dos.h>

#include <algorithm>

namespace vcl {

// A sorted list box shows the names of the files that match a directory, a mask and an attribute
// set. Each of the three setters stores its value and calls Update, which searches the disk again
// and refills the list.
TFileListBox::TFileListBox(TWinControl& parent)
    : TListBox(parent, true)
{
}

void TFileListBox::SetDirectory(std::string directory)
{
    m_directory = std::move(directory);
    Update();
}

void TFileListBox::SetMask(std::string mask)
{
    m_mask = mask.empty() ? "*.*" : std::move(mask);
    Update();
}

void TFileListBox::SetFileType(int attributes)
{
    // Directory and volume bits are dropped, so a caller can't ask for them.
    m_file_type = attributes & (faReadOnly | faHidden | faSysFile | faArchive);
    Update();
}

bool TFileListBox::Update()
{
    Items().Clear();
    std::string pattern = m_directory;
    // "C:\DOS" becomes "C:\DOS\*.*", but "C:" becomes "C:*.*", which means the current directory
    // of that drive.
    if (!pattern.empty() && pattern.back() != '\\' && pattern.back() != ':')
        pattern += '\\';
    pattern += m_mask;
    TSearchRec found;
    int error = FindFirst(pattern, m_file_type | faReadOnly | faArchive, found);
    if (error != 0) {
        FindClose(found);
        return error == 18; // no file matches: an empty list
    }
    std::vector<std::string> names;
    while (error == 0) {
        if (!(found.Attr & faDirectory)) {
            names.push_back(text::to_lower(found.Name));
        }
        error = FindNext(found);
    }
    FindClose(found);
    for (const auto& name : names)
        Items().Add(name);
    return true;
}

} // namespace vcl
