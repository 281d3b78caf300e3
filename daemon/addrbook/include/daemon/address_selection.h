// The address selection and the entry dialogs apart from their forms: what
// the dialogs accept as an address, a folder name or an info text, the
// rows the selection shows for a book file, and the recipients a chosen
// row gives.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vmesock {

// An entry's address: one the daemon can name in "RCPT TO:<...>" (no
// control characters, blanks, "<" or ">", at most 255 characters), and no
// "#" first, which would read back as a comment line.
bool acceptable_entry_address(std::string_view address);
// A folder's name (blanks allowed) and an info text (may be empty): no
// control characters, "<" or ">", at most 255 characters.
bool acceptable_folder_name(std::string_view name);
bool acceptable_entry_info(std::string_view info);

// What the entry dialogs check while the user types: the item's text as an
// address (an entry, or a new top-level address) or as a folder's name.
enum class EntryTextKind { Address, FolderName };
bool entry_texts_acceptable(EntryTextKind kind, std::string_view text, std::string_view info);

// One row of the selection's outline: level 1 at the top (folders, and
// entries that come before the first folder line), level 2 a folder's entry.
struct SelectionRow {
    int level {};
    std::string text;
    bool operator==(const SelectionRow&) const = default;
};
using SelectionRows = std::vector<SelectionRow>;

// The rows of a book file: its folders with their entries (at most 100
// each), and the entries before the first folder (at most 100) at the top
// level first. Info texts are not shown.
SelectionRows selection_rows(std::string_view book_bytes);

// The longest result the main program's buffer takes (65528 bytes with the NUL).
inline constexpr std::size_t kSelectionResultMax = 65527;

// The recipients a row gives, joined by ",": a row without entries below
// it gives its own text, a folder the texts of its entries in order.
// Texts the daemon could not send to are left out, and the result ends
// before an address that would not fit whole. `index` counts from 1; an
// index that names no row gives an empty result.
std::string selection_result(const SelectionRows& rows, int index, std::size_t limit = kSelectionResultMax);

} // namespace vmesock
