/*
 * Lets the user pick a directory for an edit field, whose text stays when no choice comes back.
 */
#include "notebook_page.h"

#include <common/dialogs.h>
#include <text/ascii.h>

namespace velmora {

void PageHost::browse_directory(vcl::TEdit& field, const char* caption) const
{
    if (const auto chosen = common::RunDirDialog(caption, notebook(), true, field.Text()))
        field.SetText(text::to_lower(*chosen));
    field.SelectAll();
    field.SetFocus();
}

} // namespace velmora
