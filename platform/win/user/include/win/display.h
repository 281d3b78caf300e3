// The display driver the user layer shows things through, the answer script
// that answers modal boxes and forms without a person, and the record of
// everything shown.
//
// The headless driver draws nothing: a box or form takes its answer from the
// desktop's answer script when one matches, otherwise it is printed to
// standard error and answered with its default button.
#pragma once

#include <win/types.h>

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace win {

struct MessageBoxRequest {
    HWND owner { 0 };
    std::string text;
    std::string caption;
    UINT style { 0 };
    std::vector<int> buttons; // IDOK, IDCANCEL, ... in the order shown
    int default_button { 0 };
};

// A modal form of the form library: its name (the form's class or resource
// name), its caption, its fields as they are when shown, its buttons.
struct FormRequest {
    HWND window { 0 }; // the form's window, as it is shown
    std::string name;
    std::string caption;
    std::vector<std::pair<std::string, std::string>> fields;
    std::vector<std::string> buttons;
    std::string default_button;

    // The value a field showed; nothing for a field the form does not have.
    std::optional<std::string> field(std::string_view field_name) const
    {
        for (const auto& [key, value] : fields)
            if (key == field_name)
                return value;
        return std::nullopt;
    }
};

struct BoxAnswer {
    int button { 0 };
    bool scripted { false }; // answered by the answer script
};

struct FormAnswer {
    std::string button;
    std::map<std::string, std::string> fields; // only the fields the answer sets
    bool scripted { false };
};

struct PopupMenuItem {
    UINT id { 0 };
    std::string text;
};

struct PopupMenuRequest {
    HWND owner { 0 };
    HMENU menu { 0 };
    POINT point; // screen position of the menu's top-left corner
    std::vector<PopupMenuItem> items; // the enabled command items, sub-menus flattened
};

// One thing shown (or sounded), kept so that tests can assert on it.
struct ShownEvent {
    enum class Kind { MessageBox, Form, PopupMenu, Beep, Sound };
    Kind kind { Kind::MessageBox };
    HWND owner { 0 };
    std::string text;    // box text, form name, sound name, chosen menu text
    std::string caption; // box or form caption
    UINT style { 0 };    // box style, beep type, sound flags
    int answer { 0 };    // box: the button; popup: the command; sound: TRUE/FALSE
    std::string answer_text; // form: the button
    std::map<std::string, std::string> fields;
    bool scripted { false };
    POINT point {}; // popup: the screen position it was shown at
};

// What a multi-line edit shows of its text: the lines of its text area
// shown whole, and how many characters of a line fit the area's width.
struct EditFit {
    int lines { 1 };
    std::size_t columns { 0 };
};

// Answers for boxes, forms and popup menus, read from a small text file.
// One entry a line, blank lines and lines starting with '#' ignored:
//
//   box   caption="Velmora" text="already exists" answer=Yes
//   form  name="TRenameForm" answer=OK field.NewName="abc.uue" times=*
//   dialog name="SKIP" answer="Install All"   (a dialog box: the same as form)
//   popup text="Copy"
//
// A box entry matches when each of caption and text it gives is contained in
// the box's (ignoring case); a form entry matches by name (ignoring case)
// and/or caption substring; a popup entry names the item text (without '&',
// ignoring case). The first matching entry with uses left answers; an entry
// answers once unless `times=N` or `times=*` (always) says otherwise.
// Answers are button names (OK, Cancel, Abort, Retry, Ignore, Yes, No) or
// numbers for boxes, and any text for forms.
class AnswerScript {
public:
    struct Entry {
        enum class Kind { Box, Form, Popup };
        Kind kind { Kind::Box };
        std::string caption;
        std::string text;
        std::string name;
        std::string answer;
        std::map<std::string, std::string> fields;
        int uses_left { 1 }; // -1: unlimited
        int line { 0 };
    };

    // Parses a script; on failure returns the error with its line number.
    static std::optional<AnswerScript> parse(const std::string& text, std::string* error = nullptr);
    static std::optional<AnswerScript> load_file(const std::string& path, std::string* error = nullptr);

    // Takes the answer for a box, form or popup, consuming one use.
    std::optional<Entry> take_box(const std::string& caption, const std::string& text);
    std::optional<Entry> take_form(const std::string& name, const std::string& caption);
    std::optional<Entry> take_popup(const std::vector<PopupMenuItem>& items);

    const std::vector<Entry>& entries() const { return m_entries; }

private:
    std::vector<Entry> m_entries;
};

// What the user layer shows through. A driver that draws (X11) implements
// the same calls with real windows and a modal loop.
class DisplayDriver {
public:
    virtual ~DisplayDriver() = default;

    // Returns the button pressed: one of request.buttons.
    virtual BoxAnswer message_box(const MessageBoxRequest& request) = 0;
    virtual FormAnswer show_form(const FormRequest& request) = 0;
    // Returns the chosen command, or 0 when the menu was dismissed.
    virtual UINT track_popup_menu(const PopupMenuRequest& request) = 0;
    virtual void message_beep(UINT type) = 0;
    // Returns TRUE when the sound was (or would be) played.
    virtual BOOL play_sound(const std::string& name, UINT flags) = 0;
    // A window was created, changed, shown, hidden or destroyed.
    virtual void window_changed(HWND) { }
    // True when what it shows reaches a person (a driver that draws).
    virtual bool reaches_a_person() const { return true; }
    // A box the program's interaction level keeps from the person: a driver
    // without a screen still tells the terminal (the program's message as
    // it stands, marked as not shown).
    virtual void unshown_box(const MessageBoxRequest&) { }
    // The clipboard was changed and closed; `text` is its CF_TEXT (nullopt
    // for none). A driver on a display offers it to the display's programs.
    virtual void clipboard_changed(const std::optional<std::string>& text) { (void)text; }
    // Text another program of the display holds on its clipboard now, or
    // nullopt (none, or the clipboard is the desktop's own).
    virtual std::optional<std::string> foreign_clipboard_text() { return std::nullopt; }
    // The offset into an edit's text of the character boundary nearest a
    // point of its client area, as the driver draws the text; nullopt from
    // a driver that draws nothing.
    virtual std::optional<std::size_t> edit_offset_at(HWND edit, POINT client) { (void)edit; (void)client; return std::nullopt; }
    // The size of a line of text in the system font as the driver draws
    // it ('&' drawn as it stands); nullopt from a driver that draws nothing.
    virtual std::optional<POINT> text_extent(std::string_view text) { (void)text; return std::nullopt; }
    // How much of a multi-line edit's text shows as the driver draws it;
    // `line` is a line of its text from the first column shown. nullopt
    // from a driver that draws nothing.
    virtual std::optional<EditFit> edit_fit(HWND edit, std::string_view line) { (void)edit; (void)line; return std::nullopt; }
};

// Draws nothing; answers from the desktop's answer script, else by default.
class HeadlessDriver : public DisplayDriver {
public:
    BoxAnswer message_box(const MessageBoxRequest& request) override;
    FormAnswer show_form(const FormRequest& request) override;
    UINT track_popup_menu(const PopupMenuRequest& request) override;
    void message_beep(UINT type) override;
    BOOL play_sound(const std::string& name, UINT flags) override;
    bool reaches_a_person() const override { return false; }
    void unshown_box(const MessageBoxRequest& request) override;
};

// The desktop's driver (a HeadlessDriver unless replaced).
DisplayDriver& display_driver();
void set_display_driver(std::unique_ptr<DisplayDriver> driver);

// The desktop's answer script. On first use the file named by the
// environment variable VELMORA_ANSWERS is loaded when it is set (an
// unreadable or malformed file is reported on standard error).
AnswerScript* answer_script();
void set_answer_script(std::optional<AnswerScript> script);

// Whether a person can answer what the programs ask: false when the driver
// draws nothing and no answer script is set, so that a program about to
// wait for a person (an idle main window) ends instead.
bool person_reachable();

// Tells the driver of a box the interaction level does not show.
void note_unshown_box(HWND owner, const std::string& text, const std::string& caption, UINT style);

// Everything shown so far, oldest first.
const std::vector<ShownEvent>& shown_events();
void clear_shown_events();

// Shows a modal form through the driver and records it (the form library's entry).
FormAnswer show_modal_form(const FormRequest& request);

} // namespace win
