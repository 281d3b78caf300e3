// Choosing a file for an edit field with the open-file dialog (all files,
// read-only ones hidden), as the forms' browse buttons do.
#pragma once

#include <win/types.h>

#include <vcl/stdctrls.h>

#include <string>

namespace velmora {

// The directory part of a DOS path, with its backslash ("" when none).
std::string directory_of(const std::string& path);

// Starts at the field's file when it names one that exists, else at "*.*";
// on OK the field gets the chosen path in lower case. The field is then
// focused with its text selected.
void BrowseFileInto(vcl::TEdit& field, HWND owner, const char* title);

} // namespace velmora
