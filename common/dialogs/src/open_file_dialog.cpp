// The open-file dialog the suite's file choosers run: the file name edit
// with the files of the directory, the directories, the file types of the
// filter and the drives, OK and Cancel, and what a dialog template adds.
// It is task-modal: every enabled window of the task is disabled while it
// runs, and so is the owner even when it is hidden.
#include <common/dialogs.h>

#include <common/window_placement.h>

#include <desktop/task.h>
#include <text/ascii.h>
#include <win/dos.h>
#include <win/messages.h>
#include <win/user.h>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

namespace common {

namespace {

    // Dialog units of the dialog font in pixels.
    int du_x(int units) { return units * 3 / 2; }
    // Multiplying comes before dividing, so the fraction is cut only once: 134 units are 1742 / 8
    // = 217 pixels.
    int du_y(int units) { return units * 13 / 8; }

    bool has_wildcard(std::string_view text) { return text.find_first_of("*?") != std::string_view::npos; }

    // Only the second character is checked for the colon, so a drive-relative "c:a.txt" counts as
    // absolute too and is not joined to the shown directory.
    bool is_absolute(std::string_view text) { return text.size() >= 2 && (text[1] == ':' || text[0] == '\\'); }

    // An empty directory stays empty, since a lone backslash would turn it into the root.
    std::string with_backslash(std::string dir)
    {
        if (!dir.empty() && dir.back() != '\\')
            dir += '\\';
        return dir;
    }

    // The names of a text, split at blanks.
    std::vector<std::string> words_of(const std::string& text)
    {
        std::vector<std::string> words;
        std::size_t at = 0;
        while ((at = text.find_first_not_of(" \t", at)) != std::string::npos) {
            const std::size_t end = text.find_first_of(" \t", at);
            words.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
            // After the last word this is npos, and a search starting there finds nothing, which
            // ends the loop.
            at = end;
        }
        return words;
    }

    // "All Files (*.*)|*.*|UUE Files (*.uue;*.uu)|*.uue;*.uu": descriptions and patterns.
    std::vector<std::pair<std::string, std::string>> filter_pairs(const std::string& filter)
    {
        std::vector<std::pair<std::string, std::string>> pairs;
        std::vector<std::string> parts;
        std::size_t at = 0;
        // An empty filter gives no parts at all, while the "<=" lets a text ending in a bar yield
        // one last empty part.
        while (at <= filter.size() && !filter.empty()) {
            const std::size_t bar = filter.find('|', at);
            parts.push_back(filter.substr(at, bar == std::string::npos ? std::string::npos : bar - at));
            if (bar == std::string::npos)
                break;
            at = bar + 1;
        }
        // A description left without a pattern is dropped: "A|*.a|B" gives the single pair A and
        // *.a.
        for (std::size_t i = 0; i + 1 < parts.size(); i += 2)
            pairs.emplace_back(parts[i], parts[i + 1]);
        return pairs;
    }

    // Splits at semicolons and trims each part, so "*.uue; *.uu" gives two masks. The result is
    // never empty, which accept() relies on when it takes the first mask.
    std::vector<std::string> masks_of(const std::string& patterns)
    {
        std::vector<std::string> masks;
        std::size_t at = 0;
        for (;;) {
            const std::size_t cut = patterns.find(';', at);
            const std::string part = patterns.substr(at, cut == std::string::npos ? std::string::npos : cut - at);
            std::string mask(text::trim(part));
            if (!mask.empty())
                masks.push_back(mask);
            if (cut == std::string::npos)
                break;
            at = cut + 1;
        }
        if (masks.empty())
            masks.push_back("*.*");
        return masks;
    }

    // A check box the hook sets: a click only reports itself.
    class TemplateCheckBox final : public vcl::TCheckBox {
    public:
        using vcl::TCheckBox::TCheckBox;
        // TCheckBox's own handling is passed over, so the click does not change the check mark
        // here; notices other than BN_CLICKED are dropped.
        void Notify(WORD code) override
        {
            if (code == BN_CLICKED)
                TWinControl::Click();
        }
    };

    class TOpenFileForm;
    // Kept per task, so a dialog is found only from the task that runs it. The pointers do not own
    // the forms: the constructor enters a form and the destructor takes it out.
    std::map<HWND, TOpenFileForm*>& open_dialogs()
    {
        return desktop::Task::current()->local<std::map<HWND, TOpenFileForm*>>();
    }

    // The controls' notices all meet in command(), which offers them to the request's hook before
    // doing the standard work. The lists are rebuilt from m_directory and m_masks by
    // show_directory(), and only accept() fills m_result.
    class TOpenFileForm final : public vcl::TForm {
    public:
        explicit TOpenFileForm(const OpenFileRequest& request)
            : vcl::TForm(nullptr, request.form_name.empty() ? "TKZDialog" : request.form_name)
            , m_request(request)
            , m_filters(filter_pairs(request.filter))
        {
            SetName(request.form_name == "TKZDialog" ? "KZDialog" : request.form_name);
            // The request's title wins over the template's caption, and "Open" is used when there
            // is neither.
            SetCaption(request.title.empty() ? (request.dialog_template ? request.dialog_template->caption : "Open") : request.title);
            SetBorderStyle(vcl::TFormBorderStyle::Dialog);
            const int width = request.dialog_template ? request.dialog_template->width : 264;
            const int height = request.dialog_template ? request.dialog_template->height : 134;
            SetBounds(0, 0, du_x(width), du_y(height));
            // The sizes are meant for the client area, so this follows SetBounds: the standard 264
            // by 134 units give 396 by 217 pixels inside the frame.
            SetClientSize(du_x(width), du_y(height));
            m_directory = initial_directory();
            build_standard_controls();
            if (request.dialog_template)
                build_template_controls(*request.dialog_template);
            else
                build_standard_buttons();
            // OpenFileDialogDirectory() finds the form by this handle, and the destructor needs
            // the same handle to remove the entry.
            open_dialogs()[Handle()] = this;
            // The lists are filled only when the form is shown, so the hook's WM_INITDIALOG finds
            // the template controls already built.
            OnShow = [this](vcl::TObject&) { shown(); };
        }
        ~TOpenFileForm() override { open_dialogs().erase(Handle()); }

        const std::optional<OpenFileResult>& result() const { return m_result; }
        std::string directory() const { return with_backslash(m_directory); }

        // The hook hears the dialog go while its controls still exist.
        void closing()
        {
            // Runs after OK and Cancel alike, and the hook's answer is not used.
            if (m_request.hook)
                m_request.hook(Handle(), WM_DESTROY, 0, 0);
        }

    protected:
        bool MenuCommand(UINT id) override
        {
            // A WM_COMMAND posted without a control (a hook's PostMessage).
            command(static_cast<int>(id), BN_CLICKED);
            return true;
        }

    private:
        // Makes a control of the form from dialog units. The id goes into the window word because
        // hook_command() looks the control up with GetDlgItem; an empty text leaves the caption as
        // it was made.
        template <class Control>
        Control& place(int id, const std::string& name, int x, int y, int w, int h, const std::string& text = {})
        {
            auto& control = vcl::Make<Control>(*this, name);
            SetWindowWord(control.Handle(), GWW_ID, static_cast<WORD>(id));
            control.SetBounds(du_x(x), du_y(y), du_x(w), du_y(h));
            if (!text.empty())
                control.SetCaption(text);
            return control;
        }

        void build_standard_controls()
        {
            place<vcl::TLabel>(kOfnFileNameLabel, "FileNameLabel", 6, 6, 90, 9, "File &Name:");
            m_name = &place<vcl::TEdit>(kOfnFileName, "FileName", 6, 16, 90, 12);
            // The edit takes at least 255 characters even when max_file is smaller, since the
            // typed text is not yet the final path. With a max_file of 128 the user can type 255,
            // and accept() measures the finished result against 128.
            m_name->SetMaxLength(static_cast<int>(std::max<std::size_t>(m_request.max_file, 255)));
            m_files = &vcl::Make<vcl::TListBox>(*this, "FileList", true, (m_request.options & ofAllowMultiSelect) != 0);
            SetWindowWord(m_files->Handle(), GWW_ID, kOfnFileList);
            m_files->SetBounds(du_x(6), du_y(32), du_x(90), du_y(68));
            // A click copies the selected names into the edit, and a double click acts as OK; both
            // go through command() so that the hook hears them first.
            m_files->OnClick = [this](vcl::TObject&) { command(kOfnFileList, LBN_SELCHANGE); };
            m_files->OnDblClick = [this](vcl::TObject&) { command(kOfnFileList, LBN_DBLCLK); };
            place<vcl::TLabel>(0xFFFF, "DirectoriesLabel", 110, 6, 90, 9, "&Directories:");
            m_dir_text = &place<vcl::TLabel>(kOfnDirectoryText, "DirLabel", 110, 18, 92, 9);
            m_dirs = &vcl::Make<vcl::TListBox>(*this, "DirList", false, false);
            SetWindowWord(m_dirs->Handle(), GWW_ID, kOfnDirectoryList);
            m_dirs->SetBounds(du_x(110), du_y(32), du_x(92), du_y(68));
            m_dirs->OnDblClick = [this](vcl::TObject&) { command(kOfnDirectoryList, LBN_DBLCLK); };
            place<vcl::TLabel>(kOfnTypeLabel, "FileTypeLabel", 6, 104, 90, 9, "List Files of &Type:");
            m_types = &vcl::Make<vcl::TComboBox>(*this, "FileType", vcl::TComboBoxStyle::DropDownList);
            SetWindowWord(m_types->Handle(), GWW_ID, kOfnTypeList);
            m_types->SetBounds(du_x(6), du_y(114), du_x(90), du_y(12));
            m_types->OnChange = [this](vcl::TObject&) { command(kOfnTypeList, CBN_SELCHANGE); };
            place<vcl::TLabel>(kOfnDrivesLabel, "DrivesLabel", 110, 104, 92, 9, "Dri&ves:");
            m_drives = &vcl::Make<vcl::TComboBox>(*this, "Drives", vcl::TComboBoxStyle::DropDownList);
            SetWindowWord(m_drives->Handle(), GWW_ID, kOfnDrives);
            m_drives->SetBounds(du_x(110), du_y(114), du_x(92), du_y(12));
            m_drives->OnChange = [this](vcl::TObject&) { command(kOfnDrives, CBN_SELCHANGE); };
        }

        // The Cancel role follows from the id IDCANCEL, while the default role is the caller's
        // choice. The click handler keeps its own copy of the id.
        vcl::TButton& button(int id, const std::string& name, const std::string& text, int x, int y, int w, int h, bool is_default)
        {
            auto& made = place<vcl::TButton>(id, name, x, y, w, h, text);
            made.SetDefault(is_default);
            made.SetCancel(id == IDCANCEL);
            made.OnClick = [this, id](vcl::TObject&) { command(id, BN_CLICKED); };
            return made;
        }

        // Used only without a template. A template has to bring its own buttons with the ids IDOK
        // and IDCANCEL to reach the same cases in command().
        void build_standard_buttons()
        {
            button(IDOK, "OKBtn", "OK", 208, 6, 50, 14, true);
            button(IDCANCEL, "CancelBtn", "Cancel", 208, 24, 50, 14, false);
        }

        void build_template_controls(const DialogTemplate& layout)
        {
            for (const auto& c : layout.controls) {
                // A control without a name gets one from its id, so id 7 becomes "Control7".
                const std::string name = c.name.empty() ? "Control" + std::to_string(c.id) : c.name;
                switch (c.kind) {
                case TemplateControlKind::DefaultButton:
                case TemplateControlKind::Button:
                    button(c.id, name, c.text, c.x, c.y, c.width, c.height, c.kind == TemplateControlKind::DefaultButton);
                    break;
                case TemplateControlKind::Label:
                    place<vcl::TLabel>(c.id, name, c.x, c.y, c.width, c.height, c.text);
                    break;
                case TemplateControlKind::DropDownList: {
                    auto& list = vcl::Make<vcl::TComboBox>(*this, name, vcl::TComboBoxStyle::DropDownList);
                    SetWindowWord(list.Handle(), GWW_ID, static_cast<WORD>(c.id));
                    // The list drops down to its height; the box itself is one line.
                    list.SetBounds(du_x(c.x), du_y(c.y), du_x(c.width), du_y(12));
                    // The id is captured by value, so the handler does not refer back to the
                    // template's control entry.
                    list.OnChange = [this, id = c.id](vcl::TObject&) { command(id, CBN_SELCHANGE); };
                    // The -1 stands until shown() notes the real index after the hook's
                    // WM_INITDIALOG, so a selection made there is not taken for a later change.
                    m_template_lists.push_back({ c.id, &list, -1 });
                    break;
                }
                case TemplateControlKind::CheckBox: {
                    auto& box = place<TemplateCheckBox>(c.id, name, c.x, c.y, c.width, c.height, c.text);
                    box.OnClick = [this, id = c.id](vcl::TObject&) { command(id, BN_CLICKED); };
                    break;
                }
                }
            }
        }

        // Takes the requested directory if it exists, otherwise the current directory. A wrong
        // request is not reported, and the dialog opens all the same.
        std::string initial_directory() const
        {
            std::string dir = m_request.initial_dir;
            if (!dir.empty()) {
                if (auto full = kernel::full_dos_path(dir); full && DirectoryExists(*full))
                    dir = *full;
                else
                    dir.clear();
            }
            if (dir.empty())
                dir = GetDir(0);
            // "c:\docs\" loses its backslash but "c:\" keeps it; with_backslash() puts it back
            // where a file name is appended.
            if (dir.size() > 3 && dir.back() == '\\')
                dir.pop_back();
            return dir;
        }

        void shown()
        {
            m_types->Items().Clear();
            for (const auto& [description, patterns] : m_filters)
                m_types->Items().Add(description);
            // The index counts from 1 and is clamped to the filters there are: with three filters
            // 0 gives row 0 and 9 gives row 2. The inner max keeps the upper bound from falling
            // below 1 when there are none.
            const int type = std::clamp(m_request.filter_index, 1, std::max<int>(1, static_cast<int>(m_filters.size()))) - 1;
            m_types->SetItemIndex(m_filters.empty() ? -1 : type);
            m_masks = m_filters.empty() ? std::vector<std::string> { "*.*" } : masks_of(m_filters[static_cast<std::size_t>(type)].second);
            m_drives->Items().Clear();
            for (char letter : kernel::drives().letters())
                m_drives->Items().Add(std::string(1, text::to_lower(letter)) + ":");
            std::string name = m_request.file_name;
            // A plain pattern such as "*.txt" takes the place of the filter's masks for the first
            // listing. One with a path only appears in the edit and is acted on when OK is
            // pressed.
            if (has_wildcard(name) && name.find_first_of("\\:") == std::string::npos)
                m_masks = masks_of(name);
            m_name->SetText(name);
            // Needs the masks and the drive rows set above, because it lists the files and selects
            // the drive of the directory.
            show_directory();
            if (m_request.hook) {
                m_request.hook(Handle(), WM_INITDIALOG, 0, 0);
                // Taken after the hook has filled its lists, so those first selections are not
                // reported back to it as changes.
                remember_template_lists();
            }
            // Comes last, so a caller that places the window, as TKZDialog::Execute does, finds it
            // filled and the hook's setup done.
            if (m_request.on_init_dialog)
                m_request.on_init_dialog(Handle());
        }

        // Rebuilds the files, directories and drive selection from m_directory and m_masks. The
        // name edit is left alone, so callers set it themselves where it has to change.
        void show_directory()
        {
            m_dir_text->SetCaption(text::to_lower(m_directory));
            m_files->Items().Clear();
            std::vector<std::string> names;
            for (const auto& mask : m_masks) {
                TSearchRec found;
                for (int error = FindFirst(with_backslash(m_directory) + mask, faReadOnly | faArchive, found); error == 0;
                     error = FindNext(found))
                    if (!(found.Attr & faDirectory))
                        names.push_back(text::to_lower(found.Name));
                FindClose(found);
            }
            std::sort(names.begin(), names.end());
            // A file can match several masks: with "*.txt;a.*" the file a.txt is found twice.
            // unique() drops only neighbours, so the sort has to come first.
            names.erase(std::unique(names.begin(), names.end()), names.end());
            for (const auto& name : names)
                m_files->Items().Add(name);
            m_dirs->Items().Clear();
            std::vector<std::string> dirs;
            TSearchRec found;
            // faDirectory adds directories to the ordinary files found, hence the attribute test
            // in the loop. "." is left out, while ".." stays as "[..]", the way up.
            for (int error = FindFirst(with_backslash(m_directory) + "*.*", faDirectory, found); error == 0; error = FindNext(found))
                if ((found.Attr & faDirectory) && found.Name != ".")
                    dirs.push_back("[" + text::to_lower(found.Name) + "]");
            FindClose(found);
            std::sort(dirs.begin(), dirs.end());
            for (const auto& dir : dirs)
                m_dirs->Items().Add(dir);
            // "C:\DOCS" looks for the row "c:"; a directory without a drive letter leaves no row
            // selected.
            const int drive = m_directory.size() >= 2 && m_directory[1] == ':'
                ? m_drives->Items().IndexOf(std::string(1, text::to_lower(m_directory[0])) + ":")
                : -1;
            m_drives->SetItemIndex(drive);
        }

        // Changes nothing and returns false when the text is not an existing directory. accept()
        // uses that answer to tell a directory from a file name.
        bool enter_directory(const std::string& dir)
        {
            // A relative name is taken from the directory shown in the dialog, not from the
            // current directory of the task.
            auto full = kernel::full_dos_path(is_absolute(dir) ? dir : with_backslash(m_directory) + dir);
            if (!full || !DirectoryExists(*full))
                return false;
            m_directory = *full;
            if (m_directory.size() > 3 && m_directory.back() == '\\')
                m_directory.pop_back();
            show_directory();
            return true;
        }

        // A drop-down list the answer script (or code) set without its
        // notice is reported to the hook before the command that follows.
        void remember_template_lists()
        {
            for (auto& list : m_template_lists)
                list.seen = list.box->ItemIndex();
        }

        void report_list_changes()
        {
            for (auto& list : m_template_lists) {
                if (list.box->ItemIndex() == list.seen)
                    continue;
                // Noted before the hook is called, so a command the hook sends in turn does not
                // report the same change again.
                list.seen = list.box->ItemIndex();
                hook_command(list.id, CBN_SELCHANGE);
            }
        }

        // Packs the notice as 16-bit Windows does: the id in wParam, the control's handle in the
        // low word of lParam and the code in the high word. True means the hook has handled it,
        // and without a hook the answer is false.
        bool hook_command(int id, WORD code)
        {
            if (!m_request.hook)
                return false;
            const HWND control = GetDlgItem(Handle(), id);
            const UINT handled = m_request.hook(Handle(), WM_COMMAND, static_cast<WPARAM>(id), MAKELONG(control, code));
            // The hook may set its own lists while it runs; noting them now keeps those settings
            // from coming back to it as changes.
            remember_template_lists();
            return handled != 0;
        }

        void command(int id, WORD code)
        {
            // Once a modal result is set the dialog is ending, and late notices must not reach the
            // hook or alter the result.
            if (!HandleAllocated() || ModalResult() != vcl::mrNone)
                return;
            // A template list's own change notice already tells the hook. Without this exception
            // the same change would be reported twice, first by report_list_changes() and then by
            // the notice itself.
            const bool list_notice = code == CBN_SELCHANGE
                && std::any_of(m_template_lists.begin(), m_template_lists.end(), [id](const auto& l) { return l.id == id; });
            if (!list_notice)
                report_list_changes();
            // A handled command ends here, OK and Cancel included, so the hook can keep the dialog
            // open.
            if (hook_command(id, code))
                return;
            switch (id) {
            case IDOK:
                // When accept() refuses or only changes the listing, no modal result is set and
                // the dialog stays open.
                if (accept())
                    SetModalResult(vcl::mrOk);
                break;
            case IDCANCEL:
                SetModalResult(vcl::mrCancel);
                break;
            case kOfnFileList:
                if (code == LBN_DBLCLK) {
                    // Goes through command() again, so the hook sees IDOK just as from the button;
                    // the names are then read from the edit.
                    command(IDOK, BN_CLICKED);
                } else {
                    // The selected names are joined with single blanks, the form words_of() splits
                    // again in accept(). With nothing selected the edit becomes empty.
                    std::string names;
                    for (int i = 0; i < m_files->Items().Count(); ++i)
                        if (m_files->Selected(i))
                            names += (names.empty() ? "" : " ") + m_files->Items()[i];
                    m_name->SetText(names);
                }
                break;
            case kOfnDirectoryList:
                if (const int i = m_dirs->ItemIndex(); i >= 0) {
                    const std::string item = m_dirs->Items()[i];
                    // Takes off the brackets show_directory() added: "[docs]" has six characters,
                    // and four from position 1 give "docs".
                    enter_directory(item.substr(1, item.size() - 2));
                }
                break;
            case kOfnTypeList:
                // Rows and filters share their index; the check covers both no selection and a row
                // without a filter.
                if (const int i = m_types->ItemIndex(); i >= 0 && static_cast<std::size_t>(i) < m_filters.size()) {
                    m_masks = masks_of(m_filters[static_cast<std::size_t>(i)].second);
                    show_directory();
                }
                break;
            case kOfnDrives:
                if (const int i = m_drives->ItemIndex(); i >= 0) {
                    const std::string drive = m_drives->Items()[i];
                    // GetDir counts drives from 1 for A, so "c:" asks for drive 3. The dialog
                    // enters that drive's current directory, or its root when GetDir gives
                    // nothing.
                    const std::string dir = GetDir(std::toupper(static_cast<unsigned char>(drive[0])) - 'A' + 1);
                    enter_directory(dir.empty() ? drive + "\\" : dir);
                }
                break;
            default:
                break;
            }
        }

        void refuse(const std::string& text)
        {
            BeepMessageBox(Handle(), text.c_str(), Caption().c_str(), MB_ICONEXCLAMATION, MB_ICONEXCLAMATION);
        }

        // OK: a pattern lists its files, a directory is entered; names of
        // files end the dialog when the options allow them.
        bool accept()
        {
            const std::string typed = m_name->Text();
            // The variable has the name of the namespace, yet text:: still finds the namespace
            // below, since a name before :: is never looked up as a variable.
            const std::string text(text::trim(typed));
            std::vector<std::string> names = words_of(text);
            if (names.empty()) {
                MessageBeep(MB_ICONEXCLAMATION);
                return false;
            }
            const bool multi = (m_request.options & ofAllowMultiSelect) != 0;
            // Without multiple selection a blank belongs to the name, so "my file.txt" stays one
            // name instead of two.
            if (!multi && names.size() > 1)
                names = { text };
            if (names.size() == 1 && has_wildcard(names[0])) {
                const std::string& pattern = names[0];
                // For "c:\docs\*.txt" the cut is at 7: "c:\docs\" is entered and "*.txt" becomes
                // the mask. If the directory cannot be entered, the old masks and listing stay.
                const std::size_t cut = pattern.find_last_of("\\:");
                if (cut != std::string::npos && !enter_directory(pattern.substr(0, cut + 1))) {
                    MessageBeep(MB_ICONEXCLAMATION);
                    return false;
                }
                m_masks = masks_of(cut == std::string::npos ? pattern : pattern.substr(cut + 1));
                // enter_directory() may already have listed the files, but with the old masks, so
                // the listing is made again.
                show_directory();
                m_name->SetText(cut == std::string::npos ? pattern : pattern.substr(cut + 1));
                return false;
            }
            // A single name is tried as a directory first; only when that fails is it handled as a
            // file.
            if (names.size() == 1 && !has_wildcard(names[0]) && enter_directory(names[0])) {
                // The directory's name gives way to the first mask, and m_masks always has one.
                m_name->SetText(m_masks.front());
                return false;
            }
            // Collected in a local and moved to m_result only at the end, so a name refused
            // halfway leaves no partial result behind.
            OpenFileResult result;
            for (const auto& name : names) {
                // A lone pattern was dealt with above, so this refuses a pattern among several
                // names, such as "a.txt *.doc".
                if (has_wildcard(name)) {
                    MessageBeep(MB_ICONEXCLAMATION);
                    return false;
                }
                auto full = kernel::full_dos_path(is_absolute(name) ? name : with_backslash(m_directory) + name);
                if (!full) {
                    MessageBeep(MB_ICONEXCLAMATION);
                    return false;
                }
                std::string path = *full;
                // The dot is searched only after the last backslash, so the one in
                // "c:\v1.0\readme" is not taken for an extension. Without a backslash npos + 1
                // wraps to 0 and the whole path is the name.
                const std::size_t name_start = path.find_last_of('\\') + 1;
                const std::size_t dot = path.find('.', name_start);
                // With the default "uue", "c:\docs\a" becomes "c:\docs\a.uue", while "a.txt" keeps
                // its extension and sets extension_different. One such name is enough to set the
                // flag for the whole result.
                if (!m_request.default_ext.empty()) {
                    if (dot == std::string::npos)
                        path += "." + m_request.default_ext;
                    else if (!text::same_text(path.substr(dot + 1), m_request.default_ext))
                        result.extension_different = true;
                }
                // Tested after the extension is added, so it is the path actually returned that
                // has to exist.
                if ((m_request.options & ofFileMustExist) && !FileExists(path)) {
                    refuse(path + "\r\nFile not found.\r\nPlease verify the correct file name was given.");
                    return false;
                }
                // The part up to the last backslash is tested: "c:\docs\" for "c:\docs\a.txt". The
                // minimum of 3 keeps the backslash of a root such as "c:\".
                if ((m_request.options & ofPathMustExist) && !DirectoryExists(path.substr(0, std::max<std::size_t>(name_start, 3)))) {
                    MessageBeep(MB_ICONEXCLAMATION);
                    return false;
                }
                result.files.push_back(path);
            }
            if (result.files.size() == 1) {
                result.file_name = result.files.front();
            } else {
                // Several names are joined into one text, the directory first: "c:\docs a.txt
                // b.txt". A single file gives its full path instead.
                result.file_name = text::to_lower(m_directory);
                for (const auto& path : result.files)
                    result.file_name += " " + text::to_lower(path.substr(path.find_last_of('\\') + 1));
            }
            // A path the caller's field cannot hold is refused, not cut.
            if (result.file_name.size() > m_request.max_file) {
                refuse(result.files.size() == 1 ? "The path is too long for this field." : "Too many files are selected.");
                return false;
            }
            result.directory = with_backslash(m_directory);
            m_result = std::move(result);
            return true;
        }

        // seen is the index last noted for the hook; a different index in box means a change it
        // has not been told about. The box belongs to the form.
        struct TemplateList {
            int id;
            vcl::TComboBox* box;
            int seen;
        };

        // Only a reference, so the request, its hook and its template must outlive the form.
        // RunOpenFileDialog() keeps to this by destroying the form before it returns.
        const OpenFileRequest& m_request;
        // In the order of the rows of m_types, so a row's index is also the index here.
        std::vector<std::pair<std::string, std::string>> m_filters;
        // Never empty: it starts with "*.*", and masks_of() gives at least one mask.
        std::vector<std::string> m_masks { "*.*" };
        // Without a closing backslash except for a root; directory() adds it for callers.
        std::string m_directory;
        // Empty until accept() succeeds.
        std::optional<OpenFileResult> m_result;
        std::vector<TemplateList> m_template_lists;
        // These pointers are set once by build_standard_controls() in the constructor; the
        // controls belong to the form.
        vcl::TEdit* m_name { nullptr };
        vcl::TListBox* m_files { nullptr };
        vcl::TLabel* m_dir_text { nullptr };
        vcl::TListBox* m_dirs { nullptr };
        vcl::TComboBox* m_types { nullptr };
        vcl::TComboBox* m_drives { nullptr };
    };

    // Disables the task's enabled windows (and the owner, visible or not)
    // for the dialog's run; enables them again and reactivates the window
    // that was active.
    class TaskModal {
    public:
        // The active window is read before anything is disabled, as disabling or showing the
        // dialog could change it.
        explicit TaskModal(HWND owner)
            : m_active(GetActiveWindow())
        {
            if (auto* task = desktop::Task::current()) {
                EnumTaskWindows(
                    task->handle(),
                    [](HWND hwnd, LPARAM token) -> BOOL {
                        auto* list = win::pointer_from<std::vector<HWND>>(token);
                        // Windows already disabled, for example by an outer dialog, are not
                        // collected, so the destructor does not enable them too early.
                        if (list && IsWindowVisible(hwnd) && IsWindowEnabled(hwnd))
                            list->push_back(hwnd);
                        // Goes on with the enumeration; FALSE would stop it at the first window.
                        return TRUE_;
                    },
                    win::lparam_from(&m_windows));
            }
            // The enumeration skips hidden windows, so a hidden owner is added here. One that is
            // already listed or disabled is left out.
            if (owner && IsWindow(owner) && IsWindowEnabled(owner)
                && std::find(m_windows.begin(), m_windows.end(), owner) == m_windows.end())
                m_windows.push_back(owner);
            for (HWND hwnd : m_windows)
                EnableWindow(hwnd, FALSE_);
        }
        ~TaskModal()
        {
            // A window may have been destroyed while the dialog ran, so each handle is checked
            // again.
            for (HWND hwnd : m_windows)
                if (IsWindow(hwnd))
                    EnableWindow(hwnd, TRUE_);
            // Comes after the enabling, because the window that was active is normally among those
            // disabled for the run.
            if (m_active && IsWindow(m_active))
                SetActiveWindow(m_active);
        }
        // A copy would enable the windows a second time, possibly while the dialog still runs.
        TaskModal(const TaskModal&) = delete;
        TaskModal& operator=(const TaskModal&) = delete;

    private:
        HWND m_active { 0 };
        std::vector<HWND> m_windows;
    };

    // Characters DOS refuses in a file name.
    constexpr std::string_view kRefusedNameCharacters = "\"/\\[]:|<>+=;,*?";

} // namespace

std::optional<OpenFileResult> RunOpenFileDialog(const OpenFileRequest& request)
{
    // Made before the form, so the dialog is not among the windows it disables. Being declared
    // first it is also destroyed last, and the windows are enabled on every way out once the form
    // is gone.
    TaskModal modal(request.owner);
    auto form = std::make_unique<TOpenFileForm>(request);
    form->AfterConstruction();
    const vcl::TModalResult answer = form->ShowModal();
    // Has to come before the return, since the hook may still read the controls.
    form->closing();
    if (answer != vcl::mrOk)
        return std::nullopt;
    // result() refers to a member of the form, so the return copies it before the form is
    // destroyed.
    return form->result();
}

// Gives only the first path when several files were chosen; a caller that needs them all uses
// RunOpenFileDialog().
std::optional<std::string> GetOpenFileName(const OpenFileRequest& request)
{
    auto result = RunOpenFileDialog(request);
    if (!result || result->files.empty())
        return std::nullopt;
    return result->files.front();
}

std::string OpenFileDialogDirectory(HWND dialog)
{
    auto* task = desktop::Task::current();
    // open_dialogs() uses the current task without checking it, so this test must come first.
    if (!task)
        return {};
    auto& dialogs = open_dialogs();
    auto it = dialogs.find(dialog);
    // The directory ends in a backslash; a handle that is no open dialog of this task gives an
    // empty text.
    return it == dialogs.end() ? std::string() : it->second->directory();
}

// Returns 0 when the title was copied, -1 for a name it refuses, and otherwise the size the buffer
// needs. A null file counts as an empty name and gives -1.
INT16 GetFileTitle(LPCSTR file, LPSTR title, WORD size)
{
    const std::string_view path = file ? std::string_view(file) : std::string_view();
    // The colon counts as a separator too, so "c:a.txt" gives "a.txt", and "c:\docs\" leaves an
    // empty name that is refused.
    const std::size_t cut = path.find_last_of("\\:/");
    const std::string_view name = cut == std::string_view::npos ? path : path.substr(cut + 1);
    if (name.empty() || name == "." || name == "..")
        return -1;
    // The cast keeps characters above 127 from being negative and so taken for control characters.
    for (char c : name)
        if (static_cast<unsigned char>(c) < ' ' || kRefusedNameCharacters.find(c) != std::string_view::npos)
            return -1;
    // A DOS name has one extension at most, so "a.b.c" is refused.
    const std::size_t dot = name.find('.');
    if (dot != std::string_view::npos && name.find('.', dot + 1) != std::string_view::npos)
        return -1;
    // The closing zero counts: "a.txt" needs 6, so a size of 5 returns 6 and writes nothing. A
    // null title asks for the size in the same way.
    if (name.size() + 1 > size || !title)
        return static_cast<INT16>(name.size() + 1);
    std::copy(name.begin(), name.end(), title);
    title[name.size()] = '\0';
    return 0;
}

} // namespace common
