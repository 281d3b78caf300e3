// The address-book editor apart from its form: the book being edited, its
// current file, the selected item, and what every command of the menus
// does to them. What a command asks of the person (questions, the file
// dialogs, the entry dialogs) and of the desktop (files, the clipboard)
// goes through EditorHost, so the commands run without a window.
#pragma once

#include "daemon/address_book.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vmesock {

inline constexpr std::string_view kAskSaveBook = "Save current Address Book?";
inline constexpr std::string_view kAskOverwriteBook = "Address Book exists...Overwrite?";
inline constexpr std::string_view kAskAppendBook = "Append to current Address Book?";
inline constexpr std::string_view kFolderFull = "Can't add new item(s). Folder full (max = 100).";
inline constexpr std::string_view kSelectionEmpty = "Selection empty - nothing to copy to clipboard!";
inline constexpr std::string_view kBookReadFailed = "Problem reading Address Book!";
// The longest text the editor puts on the clipboard.
inline constexpr std::size_t kBookClipboardMax = 65528;

// The boxes the editor shows; each has its text above.
enum class EditorNotice { FolderFull, SelectionEmpty, SaveFailed, ReadFailed };
// The file dialogs: Open, the save question's Save, and Save As.
enum class BookFileDialog { Open, Save, SaveAs };
// What Copy puts on the clipboard.
enum class CopyKind { EMailAndInfo, EMail, Info };

class EditorHost {
public:
    virtual ~EditorHost() = default;

    // Questions, true for Yes: kAskSaveBook, kAskOverwriteBook, kAskAppendBook.
    virtual bool ask(std::string_view question) = 0;
    virtual void tell(EditorNotice notice) = 0;
    // The lines a reading or a paste did not take, named one a line.
    virtual void tell_not_taken(const std::vector<BookReadNote>& notes) = 0;
    // A file chosen in the dialog, `current` proposed; nothing for Cancel.
    virtual std::optional<std::string> choose_file(BookFileDialog dialog, const std::string& current) = 0;

    virtual bool file_exists(const std::string& path) = 0;
    // The file's bytes; nothing when it cannot be read.
    virtual std::optional<std::string> read_file(const std::string& path) = 0;
    // Writes the file whole or leaves it as it was; false then.
    virtual bool write_file(const std::string& path, std::string_view bytes) = 0;

    // The clipboard's text; nothing when it holds none.
    virtual std::optional<std::string> clipboard_text() = 0;
    virtual void set_clipboard_text(const std::string& text) = 0;

    // The entry dialogs: Address Properties of an item (true for OK, which
    // wrote the texts into the book), and the new item or Folder Properties
    // dialog (0 nothing made, above 0 a folder's index, below 0 minus the
    // index of a new top-level address).
    virtual bool entry_properties(AddressBook& book, int index) = 0;
    virtual int new_address(AddressBook& book, int index) = 0;
};

// What the menus and status panels show.
struct BookStatus {
    bool save {};
    bool save_as {};
    bool properties {};
    bool cut {};
    bool copy {};
    bool del {};
    bool paste {};
    bool view {};
    std::string file_name;  // the current file, lower case
    std::string item_count; // items ":" entries of the selected folder
    bool changed {};        // the panels' texts are red
};

// How the save question ended.
enum class SaveAnswer { Declined, Cancelled, Saved, Failed };

class BookEditor {
public:
    explicit BookEditor(EditorHost& host)
        : m_host(host)
    {
    }

    AddressBook& book() { return m_book; }
    const AddressBook& book() const { return m_book; }
    const std::string& file_name() const { return m_file; }
    // Makes `path` the current file (in lower case, as the suite names files).
    void set_file(const std::string& path);
    int selected() const { return m_selected; }
    // Selects an item (0 none; an index that names none selects nothing).
    void select(int index);

    // Reads a book file, asking first whether to append when the book has
    // items; lines it does not take are named to the person. False when it
    // could not be read. The caller makes it the current file, unless
    // `appended` says the book was appended to.
    bool load(const std::string& path, bool* appended = nullptr);
    // Writes the book to the current file; false (the box shown, the book
    // still changed) when it could not be written.
    bool save();
    // The save question, then the Save dialog and the save.
    SaveAnswer ask_save();

    // The commands of the menus.
    void file_new();
    void file_open();
    void file_save();
    void file_save_as();
    void properties();
    void new_item();
    void copy(CopyKind kind);
    void cut();
    void remove();
    void paste();
    // View's two captions for the selected item: its address and its info.
    std::pair<std::string, std::string> view_texts() const;
    void copy_view_text(bool info);

    // The menus' and panels' state now; a book without items also loses
    // its file name and counts as unchanged.
    BookStatus status();

private:
    // The text Copy puts on the clipboard for the item; nothing for none.
    std::optional<std::string> copy_text(int index, CopyKind kind) const;
    bool unsaved_changes_kept();

    EditorHost& m_host;
    AddressBook m_book;
    std::string m_file;
    int m_selected { 0 };
};

} // namespace vmesock
