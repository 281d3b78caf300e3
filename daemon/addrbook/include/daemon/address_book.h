// The address book: folders of addresses, each folder and entry with an
// optional info text, kept as a text file (".vab") of folder lines and
// entry lines; the same entry syntax serves the clipboard.
//
// Items are numbered from 1 in display order: folders at level 1, their
// entries at level 2 right after them. The book keeps its limits (100
// entries a folder, lines of 528 characters) by refusing more, never by
// cutting what it was given.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vmesock {

inline constexpr int kMaxFolderEntries = 100;
inline constexpr std::size_t kMaxBookLine = 528;
inline constexpr std::size_t kMaxBookText = 255;

struct BookItem {
    int level {}; // 1 a folder, 2 an entry
    std::string text; // the folder's name or the entry's address
    std::string info;
    bool operator==(const BookItem&) const = default;
};

enum class BookRefusal {
    None,
    FolderFull,    // the folder has its 100 entries
    NoSuchFolder,  // the parent index names no folder
    BadText,       // empty, over 255 characters, or holding "<", ">" or a control character
};

// What a reading of a book file left out, line by line.
struct BookReadNote {
    int line {};     // 1-based
    std::string why; // "longer than 528 characters", ...
};

class AddressBook {
public:
    const std::vector<BookItem>& items() const { return m_items; }
    // Entries before the first folder line of the last reading (the
    // address selection shows them at the top level; the editor drops them).
    const std::vector<BookItem>& loose_entries() const { return m_loose; }
    bool empty() const { return m_items.empty(); }
    void clear();

    bool changed() const { return m_changed; }
    void set_changed(bool on) { m_changed = on; }

    // A new folder at the end; its index.
    std::optional<int> add_item(std::string_view text, std::string_view info, BookRefusal* why = nullptr);
    // A new last entry of the folder at `parent`; its index.
    std::optional<int> add_child(int parent, std::string_view text, std::string_view info, BookRefusal* why = nullptr);
    // A new last entry of the folder at `parent` without texts yet, for a
    // dialog to fill in (or to be deleted again); its index.
    std::optional<int> add_blank_child(int parent, BookRefusal* why = nullptr);
    // Replaces the texts of the item at `index`.
    BookRefusal edit_item(int index, std::string_view text, std::string_view info);
    // Removes the item with its entries; false for an index that names none.
    bool delete_item(int index);
    // The entries below the item at `index` (0 for an entry or none).
    int folder_entry_count(int index) const;
    // The folder the item at `index` belongs to (itself for a folder); 0 for none.
    int folder_of(int index) const;
    const BookItem* item(int index) const;

    // Takes one line of the file syntax; the reading notes get what it left out.
    void parse_line(std::string_view line, int line_number, int& folder, std::vector<BookReadNote>& notes);

private:
    std::vector<BookItem> m_items;
    std::vector<BookItem> m_loose;
    bool m_changed { false };
};

// Whether a name, address or info text can stand in a book line.
bool acceptable_book_text(std::string_view text, bool may_be_empty);

// Splits "text<info>" (the info up to the next ">" or the end).
std::pair<std::string, std::string> split_book_line(std::string_view line);

// Reads a book's bytes into `book` (appending to what it holds); lines
// that cannot be taken whole are named in the result. Any bytes are read
// safely: a cut last line is a line, NUL bytes and control characters
// make a line refused.
std::vector<BookReadNote> read_address_book(AddressBook& book, std::string_view bytes);

// The file bytes of the book: a folder line for every level-1 item, an
// entry line for every entry, each ending in CR LF.
std::string write_address_book(const AddressBook& book);

// A reading of a book file: nullopt bytes when the file could not be read.
// Unless appending, the book is emptied first. A whole reading leaves the
// book unchanged (changed when it was appended to); a failed one changed.
struct BookLoad {
    bool read {};
    std::vector<BookReadNote> notes;
};
BookLoad load_address_book(AddressBook& book, const std::optional<std::string>& bytes, bool append);

inline constexpr std::string_view kBookSaveFailed = "Problem saving Address Book!";

// Saves through `write_whole`, which writes the bytes whole or leaves the
// old file as it was; the book is unchanged only when that succeeded.
template <class Writer>
bool save_address_book(AddressBook& book, Writer&& write_whole)
{
    const bool saved = write_whole(write_address_book(book));
    book.set_changed(!saved);
    return saved;
}

// One entry line of the clipboard: the address, then "<" info ">" when there is info.
std::string book_line(const BookItem& item);

} // namespace vmesock
