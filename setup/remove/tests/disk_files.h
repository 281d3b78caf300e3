// The files the suite's installation disk installs, read from the File
// entries of its install.inf (INSTALL_INF) the way the installer reads them:
// FileNum entries, each a name with an optional sub-directory of the
// destination, put into the Windows or the system directory instead when
// WinDirN or SysDirN is 1; a name ending in "_" is shipped compressed and
// installed under its name without the "_".
#pragma once

#include <install/install_names.h>
#include <install/install_script.h>
#include <text/ascii.h>

#include <test_support/files.h>

#include <algorithm>
#include <string>
#include <vector>

namespace vmremove_test {

enum class InstalledInto { Destination, Windows, System };

struct DiskFile {
    InstalledInto where { InstalledInto::Destination };
    std::string path; // sub-directory and name as installed, lower case, DOS separators

    // Where the file lies in an installation, given its three directories
    // (each ending in `separator`).
    std::string installed_at(const std::string& destination, const std::string& windows, const std::string& system,
        char separator = '\\') const
    {
        std::string relative = path;
        std::replace(relative.begin(), relative.end(), '\\', separator);
        return (where == InstalledInto::Windows ? windows : where == InstalledInto::System ? system : destination) + relative;
    }
};

inline std::vector<DiskFile> files_the_disk_installs()
{
    const install::TextScript script(test_support::read_file(INSTALL_INF));
    const long count = install::read_number(script, "Install", "FileNum", 0);
    std::vector<DiskFile> files;
    for (int n = 1; n <= count; ++n) {
        const auto entry = install::parse_file_entry(install::read_text(script, "Install", install::NumberedKey("File", n), ""));
        std::string name = entry.name;
        if (!name.empty() && name.back() == '_')
            name.pop_back();
        DiskFile file;
        if (install::read_number(script, "Install", install::NumberedKey("WinDir", n), 0) == 1)
            file.where = InstalledInto::Windows;
        else if (install::read_number(script, "Install", install::NumberedKey("SysDir", n), 0) == 1)
            file.where = InstalledInto::System;
        else
            name = entry.directory + name;
        std::replace(name.begin(), name.end(), '/', '\\');
        file.path = text::to_lower(name);
        files.push_back(std::move(file));
    }
    return files;
}

} // namespace vmremove_test
