// TKZDialog: the open-file dialog placed over a chosen window.
#include <common/dialogs.h>

#include <common/window_placement.h>

namespace common {

bool TKZDialog::SetFileName(std::string name)
{
    // A name of exactly kKZFileNameMax characters is still taken; a longer one is refused and the
    // old name stays.
    if (name.size() > kKZFileNameMax)
        return false;
    m_file_name = std::move(name);
    return true;
}

void TKZDialog::SetInitialDir(std::string dir)
{
    // "C:\" keeps its backslash, since "C:" alone means the drive's current directory, while
    // "C:\DOCS\" is stored as "C:\DOCS".
    const bool root = dir.size() == 3 && dir.back() == '\\';
    if (!dir.empty() && !root && dir.back() == '\\')
        dir.pop_back();
    m_initial_dir = std::move(dir);
}

bool TKZDialog::Execute(HWND owner, std::int16_t dx, std::int16_t dy)
{
    OpenFileRequest request;
    request.owner = owner;
    request.title = m_title;
    request.filter = m_filter;
    request.filter_index = m_filter_index;
    request.initial_dir = m_initial_dir;
    request.file_name = m_file_name;
    request.default_ext = m_default_ext;
    request.max_file = kKZFileNameMax;
    request.options = m_options;
    request.on_init_dialog = [owner, dx, dy](HWND dialog) { CenterWindowOver(owner, dialog, dx, dy); };
    const std::optional<std::string> chosen = GetOpenFileName(request);
    if (!chosen)
        return false;
    // The chosen path becomes the file name the next run starts with; after a cancel the old one
    // stays.
    m_file_name = *chosen;
    return true;
}

} // namespace common
