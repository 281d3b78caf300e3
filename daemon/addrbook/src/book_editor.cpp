/*
 * Carries out the address-book editor's menu commands on one book, one current file and one
 * selected index, asking the person and reaching files and the clipboard through the host.
 * Commands that replace the book first offer to save its changes. New items are put into the book
 * before their dialog opens and are taken out again if it is cancelled, so the changed flag has to
 * be restored by hand or by ChangeGuard. Since indexes are positions, the selection is set anew
 * after items are made or removed.
 */
#include "daemon/book_editor.h"

#include <text/ascii.h>

namespace vmesock {

namespace {

// Keeps the book's changed flag as it was unless the command was confirmed.
class ChangeGuard {
public:
    explicit ChangeGuard(AddressBook& book)
        : m_book(book)
        , m_was(book.changed())
    {
    }
    // Runs on every way out of a command, so a cancelled one loses the flag that adding and
    // deleting its placeholder raised. Changes from before the command stay marked.
    ~ChangeGuard() { m_book.set_changed(m_confirmed || m_was); }
    // A copy would write the flag a second time when it is destroyed.
    ChangeGuard(const ChangeGuard&) = delete;
    ChangeGuard& operator=(const ChangeGuard&) = delete;
    void confirm() { m_confirmed = true; }

private:
    AddressBook& m_book;
    bool m_was;
    bool m_confirmed { false };
};

// The same tests by which parse_line tells an entry from blank, comment and marked lines; the two
// must agree, or paste would check the wrong lines for a full folder.
bool entry_line(std::string_view line) { return !line.empty() && line.front() != '#' && line.front() != '<'; }

} // namespace

void BookEditor::select(int index) { m_selected = m_book.item(index) ? index : 0; }

void BookEditor::set_file(const std::string& path) { m_file = text::to_lower(path); }

bool BookEditor::load(const std::string& path, bool* appended)
{
    const bool append = !m_book.empty() && m_host.ask(kAskAppendBook);
    if (appended)
        *appended = append;
    const std::optional<std::string> bytes = m_host.read_file(path);
    // A file that does not exist gets no box; only one that is there but cannot be read does.
    if (!bytes && m_host.file_exists(path))
        m_host.tell(EditorNotice::ReadFailed);
    const std::size_t loose_before = m_book.loose_entries().size();
    BookLoad result = load_address_book(m_book, bytes, append);
    // The editor keeps folders only: entries before the first folder line
    // are not taken, and saving would lose them, so they are named.
    const std::size_t loose = m_book.loose_entries().size() - (append ? loose_before : 0);
    // Line number 0 marks a note about the whole file rather than one line.
    if (loose > 0)
        result.notes.insert(result.notes.begin(), { 0, std::to_string(loose) + " entries before the first folder" });
    if (!result.notes.empty())
        m_host.tell_not_taken(result.notes);
    // Appended items go behind the present ones, so the selected index still names the same item.
    if (!append)
        m_selected = 0;
    return result.read;
}

bool BookEditor::save()
{
    // A book begun with file_new has no file name until Save As or the save question gives it one.
    if (m_file.empty()) {
        m_book.set_changed(true);
        m_host.tell(EditorNotice::SaveFailed);
        return false;
    }
    const bool saved = save_address_book(m_book, [&](const std::string& bytes) { return m_host.write_file(m_file, bytes); });
    if (!saved)
        m_host.tell(EditorNotice::SaveFailed);
    return saved;
}

SaveAnswer BookEditor::ask_save()
{
    if (!m_host.ask(kAskSaveBook))
        return SaveAnswer::Declined;
    const auto path = m_host.choose_file(BookFileDialog::Save, m_file);
    if (!path)
        return SaveAnswer::Cancelled;
    set_file(*path);
    return save() ? SaveAnswer::Saved : SaveAnswer::Failed;
}

// An unchanged book raises no question, and of the answers only Failed makes the calling command
// stop.
bool BookEditor::unsaved_changes_kept()
{
    // A book whose save failed is kept: the command that would drop it stops.
    return m_book.changed() && ask_save() == SaveAnswer::Failed;
}

void BookEditor::file_new()
{
    if (unsaved_changes_kept())
        return;
    m_book.clear();
    m_file.clear();
    m_selected = 0;
    // Index 0 asks for a new item. A positive result is a folder with a placeholder entry right
    // behind it, hence `made + 1`; deleting `made` removes both.
    const int made = m_host.new_address(m_book, 0);
    if (made > 0) {
        if (m_host.entry_properties(m_book, made + 1))
            select(made + 1);
        else
            m_book.delete_item(made);
    } else if (made < 0) {
        select(-made);
    }
    // Cancelled dialogs leave the book empty and so unchanged; a book with its first item counts
    // as unsaved.
    m_book.set_changed(!m_book.empty());
}

void BookEditor::file_open()
{
    if (unsaved_changes_kept())
        return;
    const auto path = m_host.choose_file(BookFileDialog::Open, m_file);
    if (!path)
        return;
    bool appended = false;
    load(*path, &appended);
    // An appending load leaves the current file as it was.
    if (!appended)
        set_file(*path);
}

void BookEditor::file_save() { save(); }

void BookEditor::file_save_as()
{
    const auto path = m_host.choose_file(BookFileDialog::SaveAs, m_file);
    if (!path)
        return;
    // The current file is switched only after this question, so a No leaves the old name in place.
    if (m_host.file_exists(*path) && !m_host.ask(kAskOverwriteBook))
        return;
    set_file(*path);
    save();
}

void BookEditor::properties()
{
    if (!m_book.item(m_selected))
        return;
    ChangeGuard guard(m_book);
    // Items without entries get the address dialog, folders with entries the folder dialog, where
    // only a result above 0 counts as confirmed.
    const bool confirmed = m_book.folder_entry_count(m_selected) == 0 ? m_host.entry_properties(m_book, m_selected)
                                                                      : m_host.new_address(m_book, m_selected) > 0;
    if (confirmed)
        guard.confirm();
}

void BookEditor::new_item()
{
    ChangeGuard guard(m_book);
    // The pointer is used only before the dialogs run, as adding an item can move the list in
    // memory.
    const BookItem* item = m_book.item(m_selected);
    if (!item || item->level == 1) {
        const int made = m_host.new_address(m_book, 0);
        if (made > 0) {
            // A new folder holds a placeholder entry, whose properties follow.
            if (m_host.entry_properties(m_book, made + 1)) {
                guard.confirm();
                select(made + 1);
            } else {
                m_book.delete_item(made);
            }
        } else if (made < 0) {
            guard.confirm();
            select(-made);
        }
        return;
    }
    const int folder = m_book.folder_of(m_selected);
    // Checked ahead of add_blank_child, which would also refuse, so that the person is told why.
    if (m_book.folder_entry_count(folder) >= kMaxFolderEntries) {
        m_host.tell(EditorNotice::FolderFull);
        return;
    }
    // The blank entry goes in behind the selected one, so after a cancel and the deletion
    // m_selected still names the same item.
    const auto added = m_book.add_blank_child(folder);
    if (!added)
        return;
    if (m_host.entry_properties(m_book, *added)) {
        guard.confirm();
        select(*added);
    } else {
        m_book.delete_item(*added);
    }
}

// A single item gives its text without a line end. A folder gives one line per entry: EMail on
// "a@b" and "c@d" gives "a@b\r\nc@d\r\n". Nothing comes back when every piece is empty, as with
// Info on entries that have none.
std::optional<std::string> BookEditor::copy_text(int index, CopyKind kind) const
{
    const auto piece = [kind](const BookItem& item) {
        return kind == CopyKind::EMailAndInfo ? book_line(item) : kind == CopyKind::EMail ? item.text : item.info;
    };
    const BookItem* item = m_book.item(index);
    if (!item)
        return std::nullopt;
    const int entries = m_book.folder_entry_count(index);
    if (entries == 0) {
        std::string text = piece(*item);
        return text.empty() ? std::nullopt : std::optional<std::string>(text);
    }
    // A folder: its entries one a line, not the folder's own line.
    std::string text;
    for (int at = index + 1; at <= index + entries; ++at) {
        const std::string line = piece(*m_book.item(at));
        if (line.empty())
            continue;
        // The 2 counts the line end, so the text stops at a whole line.
        if (text.size() + line.size() + 2 > kBookClipboardMax)
            break;
        text += line + "\r\n";
    }
    return text.empty() ? std::nullopt : std::optional<std::string>(text);
}

void BookEditor::copy(CopyKind kind)
{
    if (!m_book.item(m_selected))
        return;
    const auto text = copy_text(m_selected, kind);
    if (!text) {
        m_host.tell(EditorNotice::SelectionEmpty);
        return;
    }
    m_host.set_clipboard_text(*text);
}

void BookEditor::cut()
{
    if (!m_book.item(m_selected))
        return;
    // Must run before remove, which moves the selection to another item.
    copy(CopyKind::EMailAndInfo);
    remove();
}

void BookEditor::remove()
{
    const BookItem* item = m_book.item(m_selected);
    if (!item)
        return;
    int target = m_selected;
    // The only entry of a folder goes with its folder.
    if (item->level == 2) {
        const int folder = m_book.folder_of(m_selected);
        if (m_book.folder_entry_count(folder) == 1)
            target = folder;
    }
    m_book.delete_item(target);
    m_book.set_changed(!m_book.empty());
    const int count = static_cast<int>(m_book.items().size());
    // The item that moved into the gap becomes selected, or the last one if the gap was at the
    // end. With a folder at 1, its only entry at 2 and another folder at 3, removing the entry
    // deletes both and selects 1, the former 3. An emptied book gives 0, no selection.
    select(target <= count ? target : count);
}

// Feeds the clipboard's lines to parse_line as a file's would be, but starts in the selected
// folder instead of in none. A folder line in the text switches `folder`, so later entries go to
// the new folder. The index stays good throughout, since entries go in behind their folder and new
// folders at the end.
void BookEditor::paste()
{
    const auto text = m_host.clipboard_text();
    if (!text || text->empty())
        return;
    // The selected folder, or the folder of the selected entry; a folder
    // without entries takes them too (it is written as a folder line).
    int folder = m_book.item(m_selected) ? m_book.folder_of(m_selected) : 0;
    m_book.set_changed(true);
    std::vector<BookReadNote> notes;
    std::string_view rest = *text;
    int line_number = 0;
    while (!rest.empty()) {
        const auto end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        // substr with npos has taken the whole rest as the last line, so emptying `rest` ends the
        // loop.
        rest = end == std::string_view::npos ? std::string_view {} : rest.substr(end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        ++line_number;
        if (line.size() > kMaxBookLine) {
            notes.push_back({ line_number, "longer than " + std::to_string(kMaxBookLine) + " characters" });
            continue;
        }
        if (entry_line(line)) {
            // parse_line would put such an entry on the loose list, which the editor neither shows
            // nor saves, so it is named instead.
            if (folder == 0) {
                notes.push_back({ line_number, "an entry before the first folder" });
                continue;
            }
            // Entries of a refused folder (`folder` below 0) pass on to parse_line, which notes
            // them. A full folder ends the paste at once, with one box instead of a note for each
            // further line; notes gathered so far are still shown.
            if (folder > 0 && m_book.folder_entry_count(folder) >= kMaxFolderEntries) {
                m_host.tell(EditorNotice::FolderFull);
                break;
            }
        }
        m_book.parse_line(line, line_number, folder, notes);
    }
    if (!notes.empty())
        m_host.tell_not_taken(notes);
}

std::pair<std::string, std::string> BookEditor::view_texts() const
{
    const BookItem* item = m_book.item(m_selected);
    return item ? std::pair { item->text, item->info } : std::pair<std::string, std::string> {};
}

void BookEditor::copy_view_text(bool info)
{
    const auto [address, info_text] = view_texts();
    const std::string& text = info ? info_text : address;
    // An empty text leaves the clipboard's content as it is.
    if (!text.empty())
        m_host.set_clipboard_text(text);
}

BookStatus BookEditor::status()
{
    BookStatus status;
    const bool selected = m_book.item(m_selected) != nullptr;
    if (!m_book.empty()) {
        status.save = !m_file.empty();
        status.save_as = true;
        status.properties = status.cut = status.copy = status.del = selected;
    } else {
        // This is why the method is not const: an emptied book must not later be saved over its
        // old file by a plain Save.
        m_file.clear();
        m_book.set_changed(false);
    }
    const auto clip = m_host.clipboard_text();
    status.paste = clip && !clip->empty();
    // View shows one address, so folders that have entries are left out.
    status.view = selected && m_book.folder_entry_count(m_selected) == 0;
    status.file_name = m_file;
    // For example "7:3": seven items in the book, folders included, and three entries in the
    // selected folder. With an entry or nothing selected the second number is 0.
    status.item_count = std::to_string(m_book.items().size()) + ":" + std::to_string(m_book.folder_entry_count(m_selected));
    status.changed = m_book.changed();
    return status;
}

} // namespace vmesock
