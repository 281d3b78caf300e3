// The standard controls, on the user layer's built-in classes: labels
// (static), buttons, check boxes and radio buttons (button), edits and
// memos (edit), list boxes (listbox), combo boxes (combobox), and group
// boxes (a class of this library, so that the controls in it report here).
//
// Events fire as they always did: setting Checked fires OnClick when the
// value changes, setting Text fires OnChange when it changes, setting
// ItemIndex fires nothing; a person's click or choice fires them all.
#pragma once

#include <vcl/controls.h>

#include <memory>

namespace vcl {

// Results of a modal form; any other number may be used as well.
using TModalResult = int;
inline constexpr TModalResult mrNone = 0;
inline constexpr TModalResult mrOk = IDOK;
inline constexpr TModalResult mrCancel = IDCANCEL;
inline constexpr TModalResult mrAbort = IDABORT;
inline constexpr TModalResult mrRetry = IDRETRY;
inline constexpr TModalResult mrIgnore = IDIGNORE;
inline constexpr TModalResult mrYes = IDYES;
inline constexpr TModalResult mrNo = IDNO;

class TLabel : public TControl {
public:
    explicit TLabel(TWinControl& parent);
    TAlignment Alignment() const { return m_alignment; }
    void SetAlignment(TAlignment alignment);
    TControl* FocusControl() const { return m_focus_control; }
    void SetFocusControl(TControl* control) { m_focus_control = control; }

private:
    TAlignment m_alignment { TAlignment::LeftJustify };
    TControl* m_focus_control { nullptr };
};

class TButton : public TWinControl {
public:
    explicit TButton(TWinControl& parent);

    // Enter on the form presses the default button, Escape the cancel button.
    bool Default() const { return m_default; }
    void SetDefault(bool on);
    bool Cancel() const { return m_cancel; }
    void SetCancel(bool on) { m_cancel = on; }
    TModalResult ModalResult() const { return m_modal_result; }
    void SetModalResult(TModalResult result) { m_modal_result = result; }

    // Sets the form's ModalResult to the button's, then fires OnClick.
    void Click() override;
    void Notify(WORD code) override;

private:
    bool m_default { false };
    bool m_cancel { false };
    TModalResult m_modal_result { mrNone };
};

enum class TCheckBoxState { Unchecked, Checked, Grayed };

class TCheckBox : public TWinControl {
public:
    explicit TCheckBox(TWinControl& parent);

    bool Checked() const { return State() == TCheckBoxState::Checked; }
    void SetChecked(bool checked) { SetState(checked ? TCheckBoxState::Checked : TCheckBoxState::Unchecked); }
    TCheckBoxState State() const;
    // Fires OnClick when the state changes.
    void SetState(TCheckBoxState state);
    bool AllowGrayed() const { return m_allow_grayed; }
    void SetAllowGrayed(bool allow) { m_allow_grayed = allow; }

    void Notify(WORD code) override;

private:
    bool m_allow_grayed { false };
};

class TRadioButton : public TWinControl {
public:
    explicit TRadioButton(TWinControl& parent);

    bool Checked() const;
    // Checking unchecks the radio buttons beside it and fires OnClick;
    // unchecking fires nothing.
    void SetChecked(bool checked);

    void Notify(WORD code) override;
};

class TCustomEdit : public TWinControl {
public:
    int MaxLength() const { return m_max_length; }
    void SetMaxLength(int length);
    bool ReadOnly() const { return m_read_only; }
    void SetReadOnly(bool on);
    bool Modified() const;
    void SetModified(bool on);
    void SelectAll();
    void Clear() { SetText(""); }

    TNotifyEvent OnChange;

    void Notify(WORD code) override;

protected:
    TCustomEdit(TWinControl& parent, const TCreateParams& params);
    void TextChanged() override;

private:
    int m_max_length { 0 };
    bool m_read_only { false };
};

class TEdit : public TCustomEdit {
public:
    explicit TEdit(TWinControl& parent);
    char PasswordChar() const { return m_password_char; }
    void SetPasswordChar(char c);

private:
    char m_password_char { 0 };
};

enum class TScrollStyle { None, Horizontal, Vertical, Both };

class TMemo : public TCustomEdit {
public:
    explicit TMemo(TWinControl& parent);
    ~TMemo() override;

    // The memo's lines, kept in its window text.
    TStrings& Lines() { return *m_lines; }
    const TStrings& Lines() const { return *m_lines; }
    bool WantReturns() const { return m_want_returns; }
    void SetWantReturns(bool on) { m_want_returns = on; }
    bool WordWrap() const { return m_word_wrap; }
    void SetWordWrap(bool on) { m_word_wrap = on; }
    TScrollStyle ScrollBars() const { return m_scroll_bars; }
    void SetScrollBars(TScrollStyle style);

private:
    std::unique_ptr<TStrings> m_lines;
    bool m_want_returns { true };
    bool m_word_wrap { true };
    TScrollStyle m_scroll_bars { TScrollStyle::None };
};

class TListBox : public TWinControl {
public:
    explicit TListBox(TWinControl& parent, bool sorted = false, bool multiSelect = false);
    ~TListBox() override;

    TStrings& Items() { return *m_items; }
    const TStrings& Items() const { return *m_items; }
    // The selected item (the focused one with MultiSelect), -1 for none. Silent.
    int ItemIndex() const;
    void SetItemIndex(int index);
    bool Sorted() const { return m_sorted; }
    bool MultiSelect() const { return m_multi_select; }
    bool Selected(int index) const;
    void SetSelected(int index, bool on);
    int SelCount() const;
    void Clear() { m_items->Clear(); }

    void Notify(WORD code) override;

private:
    std::unique_ptr<TStrings> m_items;
    bool m_sorted { false };
    bool m_multi_select { false };
};

// A list box of the files of a directory that match a mask, names in
// lower case and sorted. Unlike the platform's own, setting the directory
// leaves the program's current directory alone.
class TFileListBox : public TListBox {
public:
    explicit TFileListBox(TWinControl& parent);
    const std::string& Directory() const { return m_directory; }
    // A DOS path; the list is read again.
    void SetDirectory(std::string directory);
    const std::string& Mask() const { return m_mask; }
    void SetMask(std::string mask);
    // DOS attributes of the files shown besides plain ones (faHidden, ...).
    int FileType() const { return m_file_type; }
    void SetFileType(int attributes);
    // Reads the directory again; false when it cannot be read.
    bool Update();

private:
    std::string m_directory;
    std::string m_mask { "*.*" };
    int m_file_type { 0 };
};

enum class TComboBoxStyle { DropDown, Simple, DropDownList };

class TComboBox : public TWinControl {
public:
    explicit TComboBox(TWinControl& parent, TComboBoxStyle style = TComboBoxStyle::DropDown, bool sorted = false);
    ~TComboBox() override;

    TStrings& Items() { return *m_items; }
    const TStrings& Items() const { return *m_items; }
    int ItemIndex() const;
    void SetItemIndex(int index); // silent
    TComboBoxStyle ComboStyle() const { return m_style; }
    bool Sorted() const { return m_sorted; }
    int MaxLength() const { return m_max_length; }
    void SetMaxLength(int length);
    // The edit text (a drop-down list: the chosen item's text). Setting it
    // fires OnChange when it changes; in a drop-down list it chooses the item
    // of that text.
    std::string Text() const override;
    void SetText(const std::string& text) override;
    void Clear();

    TNotifyEvent OnChange;
    TNotifyEvent OnDropDown;

    void Notify(WORD code) override;

protected:
    void TextChanged() override;

private:
    std::unique_ptr<TStrings> m_items;
    TComboBoxStyle m_style { TComboBoxStyle::DropDown };
    bool m_sorted { false };
    int m_max_length { 0 };
};

// A frame with a caption that holds other controls.
class TGroupBox : public TWinControl {
public:
    explicit TGroupBox(TWinControl& parent);
    void Paint(gdi::Canvas& canvas) override;
};

} // namespace vcl
