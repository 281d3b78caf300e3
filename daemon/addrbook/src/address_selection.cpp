/*
 * Decides which texts the entry dialogs accept, and turns a book file into outline rows and a
 * chosen row into a recipient list. selection_rows parses the file with the editor's own reader,
 * and selection_result then works on the rows alone, telling a folder's entries by their level and
 * position.
 */
#include "daemon/address_selection.h"

#include "daemon/address_book.h"
#include "daemon/mail_address.h"

namespace vmesock {

bool acceptable_entry_address(std::string_view address)
{
    // front() needs a text that is not empty, so it is read only after the address test has
    // passed.
    return acceptable_address(address) && address.front() != '#';
}

bool acceptable_folder_name(std::string_view name) { return acceptable_book_text(name, false); }

bool acceptable_entry_info(std::string_view info) { return acceptable_book_text(info, true); }

bool entry_texts_acceptable(EntryTextKind kind, std::string_view text, std::string_view info)
{
    const bool text_ok = kind == EntryTextKind::Address ? acceptable_entry_address(text) : acceptable_folder_name(text);
    return text_ok && acceptable_entry_info(info);
}

SelectionRows selection_rows(std::string_view book_bytes)
{
    AddressBook book;
    read_address_book(book, book_bytes);
    SelectionRows rows;
    int loose = 0;
    // The reader sets no limit on loose entries, so the cap is applied here; folders are already
    // capped while they are read.
    for (const BookItem& entry : book.loose_entries())
        if (loose++ < kMaxFolderEntries)
            rows.push_back({ 1, entry.text });
    for (const BookItem& item : book.items())
        rows.push_back({ item.level, item.text });
    return rows;
}

std::string selection_result(const SelectionRows& rows, int index, std::size_t limit)
{
    if (index < 1 || static_cast<std::size_t>(index) > rows.size())
        return {};
    const auto at = static_cast<std::size_t>(index - 1);
    std::string result;
    // Returns true to go on, also past a skipped text, and false to stop. With limit 7, "a@b" and
    // "c@d" both fit (3 + 1 + 3); with limit 6 the result ends at "a@b", and no later, shorter
    // address is tried.
    const auto take = [&](const std::string& address) {
        if (!acceptable_address(address))
            return true;
        const std::size_t needed = address.size() + (result.empty() ? 0 : 1);
        if (result.size() + needed > limit)
            return false;
        if (!result.empty())
            result += ',';
        result += address;
        return true;
    };
    std::size_t next = at + 1;
    // A level 1 row counts as a folder only when a level 2 row follows it directly. This keeps
    // loose entries and top-level addresses apart from the folders below them.
    if (rows[at].level != 1 || next >= rows.size() || rows[next].level != 2) {
        take(rows[at].text);
        return result;
    }
    for (; next < rows.size() && rows[next].level == 2; ++next)
        if (!take(rows[next].text))
            break;
    return result;
}

} // namespace vmesock
