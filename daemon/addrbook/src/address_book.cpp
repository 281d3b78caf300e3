/*
 * Keeps an address book as one flat list in which a folder (level 1) is followed directly by its
 * entries (level 2), and turns that list to and from the lines of a book file. Reading cuts the
 * bytes into lines and passes those of acceptable length to parse_line, which adds folders and
 * entries through the same checked methods that other callers use; writing walks the list in
 * order. Indexes count from 1 and are positions, so an insertion or deletion shifts the items
 * behind it. Entries found before the first folder line go to a separate loose list, which writing
 * leaves out.
 */
#include "daemon/address_book.h"

#include <text/ascii.h>

namespace vmesock {

namespace {

constexpr std::string_view kFolderMark = "<FOLDER>";
// The folder index while the entries of a refused folder line are read.
constexpr int kRefusedFolder = -1;

bool valid_index(const std::vector<BookItem>& items, int index)
{
    // An index of 0 would pass the size test alone, and the callers would then read at position
    // -1.
    return index >= 1 && static_cast<std::size_t>(index) <= items.size();
}

// A folder's name may start with "#", because its line begins with the folder mark; the test
// applies only where the caller sets `entry`.
BookRefusal check_texts(std::string_view text, std::string_view info, bool entry = false)
{
    // An entry line that starts with "#" would read back as a comment.
    if (entry && !text.empty() && text.front() == '#')
        return BookRefusal::BadText;
    return acceptable_book_text(text, false) && acceptable_book_text(info, true) ? BookRefusal::None : BookRefusal::BadText;
}

std::string why_refused(BookRefusal refusal)
{
    switch (refusal) {
    case BookRefusal::None:
        return {};
    case BookRefusal::FolderFull:
        return "the folder has its " + std::to_string(kMaxFolderEntries) + " entries";
    case BookRefusal::NoSuchFolder:
        return "an entry before the first folder";
    case BookRefusal::BadText:
        return "a name, address or info that is empty, longer than 255 characters or holds a control character";
    }
    return {};
}

} // namespace

bool acceptable_book_text(std::string_view text, bool may_be_empty)
{
    if (text.empty())
        return may_be_empty;
    if (text.size() > kMaxBookText)
        return false;
    for (const char c : text) {
        // Where char is signed, a character above 0x7F is negative and would be refused as below
        // 0x20 without this cast.
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F || c == '<' || c == '>')
            return false;
    }
    return true;
}

// Splits at the first "<" and ends the info at the next ">", dropping what follows: "a@b<Ann>x"
// gives "a@b" and "Ann". Without a closing ">" the info runs to the end of the line.
std::pair<std::string, std::string> split_book_line(std::string_view line)
{
    const auto open = line.find('<');
    if (open == std::string_view::npos)
        return { std::string(line), {} };
    const std::string_view rest = line.substr(open + 1);
    return { std::string(line.substr(0, open)), std::string(rest.substr(0, rest.find('>'))) };
}

// Leaves the changed flag alone; callers set it to suit their command.
void AddressBook::clear()
{
    m_items.clear();
    m_loose.clear();
}

const BookItem* AddressBook::item(int index) const
{
    return valid_index(m_items, index) ? &m_items[static_cast<std::size_t>(index - 1)] : nullptr;
}

std::optional<int> AddressBook::add_item(std::string_view text, std::string_view info, BookRefusal* why)
{
    const BookRefusal refusal = check_texts(text, info);
    if (why)
        *why = refusal;
    if (refusal != BookRefusal::None)
        return std::nullopt;
    m_items.push_back({ 1, std::string(text), std::string(info) });
    m_changed = true;
    return static_cast<int>(m_items.size());
}

// The texts are checked before the blank child goes in, so a refusal leaves the list as it was.
std::optional<int> AddressBook::add_child(int parent, std::string_view text, std::string_view info, BookRefusal* why)
{
    const BookRefusal refusal = check_texts(text, info, true);
    if (refusal != BookRefusal::None) {
        if (why)
            *why = refusal;
        return std::nullopt;
    }
    const auto at = add_blank_child(parent, why);
    if (at) {
        m_items[static_cast<std::size_t>(*at - 1)].text = std::string(text);
        m_items[static_cast<std::size_t>(*at - 1)].info = std::string(info);
    }
    return at;
}

// The new entry has empty texts, which the text check would refuse, so the caller must fill it or
// delete it again.
std::optional<int> AddressBook::add_blank_child(int parent, BookRefusal* why)
{
    BookRefusal refusal = BookRefusal::None;
    if (!valid_index(m_items, parent) || m_items[static_cast<std::size_t>(parent - 1)].level != 1)
        refusal = BookRefusal::NoSuchFolder;
    else if (folder_entry_count(parent) >= kMaxFolderEntries)
        refusal = BookRefusal::FolderFull;
    if (why)
        *why = refusal;
    if (refusal != BookRefusal::None)
        return std::nullopt;
    // The new entry goes behind the folder's last one: a folder at 3 with two entries (4 and 5)
    // gives 6. Items from there on move up by one, while the folder's own index stays good.
    const int at = parent + folder_entry_count(parent) + 1;
    m_items.insert(m_items.begin() + (at - 1), BookItem { 2, {}, {} });
    m_changed = true;
    return at;
}

BookRefusal AddressBook::edit_item(int index, std::string_view text, std::string_view info)
{
    if (!valid_index(m_items, index))
        return BookRefusal::NoSuchFolder;
    BookItem& target = m_items[static_cast<std::size_t>(index - 1)];
    // The level decides whether a "#" in front is refused, as add_item and add_child do for new
    // items.
    const BookRefusal refusal = check_texts(text, info, target.level == 2);
    if (refusal != BookRefusal::None)
        return refusal;
    target.text = std::string(text);
    target.info = std::string(info);
    m_changed = true;
    return BookRefusal::None;
}

bool AddressBook::delete_item(int index)
{
    if (!valid_index(m_items, index))
        return false;
    const auto first = m_items.begin() + (index - 1);
    // A folder takes its entries with it, or they would fall to the folder before: deleting a
    // folder with two entries erases three items. For an entry the count is 0 and just one item
    // goes.
    m_items.erase(first, first + 1 + folder_entry_count(index));
    m_changed = true;
    return true;
}

int AddressBook::folder_entry_count(int index) const
{
    if (!valid_index(m_items, index) || m_items[static_cast<std::size_t>(index - 1)].level != 1)
        return 0;
    int count = 0;
    // Position `index`, counted from 0, is the item right after the one `index` names, so the
    // count starts at the folder's first entry.
    for (std::size_t at = static_cast<std::size_t>(index); at < m_items.size() && m_items[at].level == 2; ++at)
        ++count;
    return count;
}

int AddressBook::folder_of(int index) const
{
    if (!valid_index(m_items, index))
        return 0;
    // Walks back to the nearest level 1 item; a folder or top-level address is its own answer.
    while (index >= 1 && m_items[static_cast<std::size_t>(index - 1)].level != 1)
        --index;
    return index;
}

// `folder` carries the state from line to line: 0 before any folder line, above 0 the index of the
// folder that takes entries, and kRefusedFolder after a refused one. The caller keeps it and
// passes it back for the next line.
void AddressBook::parse_line(std::string_view line, int line_number, int& folder, std::vector<BookReadNote>& notes)
{
    if (line.empty() || line.front() == '#')
        return;
    const auto refuse = [&](BookRefusal why) { notes.push_back({ line_number, why_refused(why) }); };
    if (text::starts_with_text(line, kFolderMark)) {
        // The first ">" closes the mark itself, so "<FOLDER>Work<team>" leaves "Work<team>", split
        // into the name "Work" and the info "team".
        const auto [name, info] = split_book_line(line.substr(line.find('>') + 1));
        BookRefusal why {};
        const auto added = add_item(name, info, &why);
        if (added) {
            folder = *added;
        } else {
            refuse(why);
            // Its entries must not join the folder before it.
            folder = kRefusedFolder;
        }
        return;
    }
    // Must come after the folder test, since a folder line starts with "<" too. Other such lines
    // are skipped without a note.
    if (line.front() == '<')
        return;
    if (folder == kRefusedFolder) {
        notes.push_back({ line_number, "an entry of a folder that was refused" });
        return;
    }
    const auto [address, info] = split_book_line(line);
    BookRefusal why {};
    if (folder == 0) {
        // No `entry` flag is needed here: a line with "#" in front has already been skipped above.
        if (check_texts(address, info) == BookRefusal::None)
            m_loose.push_back({ 2, address, info });
        else
            refuse(BookRefusal::BadText);
        return;
    }
    if (!add_child(folder, address, info, &why))
        refuse(why);
}

std::vector<BookReadNote> read_address_book(AddressBook& book, std::string_view bytes)
{
    std::vector<BookReadNote> notes;
    int folder = 0;
    int line_number = 0;
    std::size_t start = 0;
    while (start < bytes.size()) {
        auto end = bytes.find('\n', start);
        // A last line without a line feed is read like the others.
        if (end == std::string_view::npos)
            end = bytes.size();
        std::string_view line = bytes.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        start = end + 1;
        // Counted before the length test, so the numbers in later notes still match the file's
        // lines.
        ++line_number;
        if (line.size() > kMaxBookLine) {
            notes.push_back({ line_number, "longer than " + std::to_string(kMaxBookLine) + " characters" });
            continue;
        }
        book.parse_line(line, line_number, folder, notes);
    }
    return notes;
}

BookLoad load_address_book(AddressBook& book, const std::optional<std::string>& bytes, bool append)
{
    if (!append)
        book.clear();
    if (!bytes) {
        book.set_changed(true);
        return {};
    }
    BookLoad load { true, read_address_book(book, *bytes) };
    // Set after the reading, because each added item raises the flag: a freshly read book counts
    // as unchanged, an appended one as changed.
    book.set_changed(append);
    return load;
}

// The reverse of split_book_line. It reads back the same because acceptable texts hold no "<" or
// ">".
std::string book_line(const BookItem& item)
{
    return item.info.empty() ? item.text : item.text + "<" + item.info + ">";
}

std::string write_address_book(const AddressBook& book)
{
    std::string out;
    for (const BookItem& item : book.items())
        out += (item.level == 1 ? std::string(kFolderMark) : std::string()) + book_line(item) + "\r\n";
    return out;
}

} // namespace vmesock
