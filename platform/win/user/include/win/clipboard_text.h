// The clipboard as plain text, for programs that copy and paste text.
#pragma once

#include <win/types.h>

#include <optional>
#include <string>

namespace win {

// `text` becomes the clipboard's only content (CF_TEXT); false when the
// clipboard could not be taken.
bool copy_text_to_clipboard(HWND owner, const std::string& text);
// The clipboard's CF_TEXT up to its NUL; nothing when it holds none.
std::optional<std::string> clipboard_text(HWND owner);

} // namespace win
