/*
 * Lets the user pick a file for an edit field, with directory_of splitting the field's path into
 * the start directory and the name the dialog shows.
 */
#include "browse_file.h"

#include <common/dialogs.h>
#include <text/ascii.h>
#include <win/dos.h>

namespace velmora {

std::string directory_of(const std::string& path)
{
    // The colon counts as a cut too, so "c:note.txt" gives "c:" and "c:\docs\note.txt" gives
    // "c:\docs\".
    const std::size_t cut = path.find_last_of("\\:");
    return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

void BrowseFileInto(vcl::TEdit& field, HWND owner, const char* title)
{
    common::TKZDialog dialog;
    dialog.SetTitle(title);
    dialog.SetFilter("All Files (*.*)|*.*");
    dialog.SetOptions(common::ofHideReadOnly);
    const std::string current = field.Text();
    if (FileExists(current)) {
        dialog.SetInitialDir(directory_of(current));
        dialog.SetFileName(text::to_lower(current.substr(directory_of(current).size())));
    } else {
        dialog.SetFileName("*.*");
    }
    if (dialog.Execute(owner, 0, 0))
        field.SetText(text::to_lower(dialog.FileName()));
    field.SetFocus();
    field.SelectAll();
}

} // namespace velmora
