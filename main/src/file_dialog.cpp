// TVMEDialog's hook procedure and the job list it leaves, apart from the window.
#include <velmora/file_dialog.h>

#include <velmora/messages.h>
#include <velmora/main_texts.h>

#include <text/ascii.h>
#include <win/messages.h>

#include <cstdio>

namespace velmora {

namespace {

// These two numbers are positions in the lists of code_type_names, where entry 3 is BASE64 and
// entry 2 is User Defined.
constexpr int kBase64 = 3;
constexpr int kUserDefined = 2;

// Takes the first blank-delimited word of the first 255 characters: "  a.txt b.txt" gives "a.txt",
// and blank text gives an empty string. With no blank after the word, the count passed to substr
// is huge and the rest of the text is taken.
std::string first_word(const std::string& text)
{
    const std::string cut = text.substr(0, 255);
    const std::size_t start = cut.find_first_not_of(' ');
    if (start == std::string::npos)
        return {};
    return cut.substr(start, cut.find(' ', start) - start);
}

} // namespace

const std::vector<std::string>& code_type_names(TVCodeStyle style)
{
    // The position in the list is the code number used by the engine flags and the settings, so
    // entries must not be reordered. Decode shares the first seven numbers and adds 7 and 8. The
    // lists are static, which keeps the returned reference valid.
    static const std::vector<std::string> encode = { "UUE", "XXE", "User Defined", "BASE64", "BINHEX", "BTOA", "BOO" };
    static const std::vector<std::string> decode = { "UUE", "XXE", "User Defined", "BASE64", "BINHEX", "BTOA", "BOO", "Auto-1", "Auto-2" };
    return style == TVCodeStyle::fsDecode ? decode : encode;
}

std::string file_dialog_caption(TVCodeStyle style, const std::string& code_name)
{
    return (style == TVCodeStyle::fsDecode ? "File to Decode (" : "File to Encode (") + code_name + ")";
}

// The filters are pairs of label and pattern separated by bars, so a label must be followed by its
// pattern. viewer_option matters for ViewReport alone, where it picks the title: 1 and 2 have
// their own, and other numbers get the Velmora one.
FileDialogSetup file_dialog_setup(FileDialogKind kind, std::int16_t viewer_option)
{
    switch (kind) {
    case FileDialogKind::Encode:
        return { TVCodeStyle::fsEncode, "VMEDLG_ENCODE", "File to Encode", "All Files (*.*)|*.*", true };
    case FileDialogKind::Decode:
        return { TVCodeStyle::fsDecode, "VMEDLG_DECODE", "File to Decode",
            "All Files (*.*)|*.*|UUE Files (*.uue;*.uu)|*.uue;*.uu|XXE Files (*.xxe;*.xx)|*.xxe;*.xx|User Files (*.usr)|*.usr|"
            "MIME/BASE64 Files (*.b64;*.mme;*.mm)|*.b64;*.mme;*.mm|BinHex Files (*.hqx;*.hex)|*.hqx;*.hex|BTOA Files (*.b2a)|*.b2a|"
            "BOO Files (*.boo)|*.boo",
            true };
    case FileDialogKind::Script:
        return { TVCodeStyle::fsStandard, "", "Select a Velmora Script", "Script Files (*.vms)|*.vms|All Files (*.*)|*.*", true };
    case FileDialogKind::ViewReport:
        return { TVCodeStyle::fsStandard, "",
            viewer_option == 1       ? "Notepad - View Report File"
                : viewer_option == 2 ? "User Editor - View Report File"
                                     : "Velmora - View Report File (30K Limit)",
            "Report Files (*.rpt)|*.rpt|All Files (*.*)|*.*", false };
    }
    return {};
}

FileDialogHook::FileDialogHook(TVCodeStyle style, FileDialogServices services, FileDialogShared& shared)
    : m_style(style)
    , m_services(std::move(services))
    , m_shared(shared)
{
}

int FileDialogHook::tell(HWND owner, const std::string& text, const std::string& caption, UINT style, int sound, int default_answer)
{
    return tell_user(m_services.engine, owner, text, caption, style, sound, default_answer);
}

void FileDialogHook::show_caption(FileDialogControls& dialog, int code)
{
    const auto& names = code_type_names(m_style);
    // A code outside the list leaves the caption as it is. Code 7 is past the end for encode but
    // names Auto-1 for decode.
    if (code >= 0 && code < static_cast<int>(names.size()))
        dialog.set_caption(file_dialog_caption(m_style, names[static_cast<std::size_t>(code)]));
}

UINT FileDialogHook::init_dialog(FileDialogControls& dialog)
{
    if (m_style == TVCodeStyle::fsStandard)
        return 1;
    Engine& engine = m_services.engine;
    // Passing -1 to set is used as a read here. The value is kept because choosing BASE64 replaces
    // the header type, and code_changed needs the old one to put it back.
    m_saved_header_type = engine.set(EngineFlag::EncHeaderType, -1);
    dialog.fill_code_list(code_type_names(m_style));
    if (encode()) {
        m_code = engine.set(EngineFlag::EncCodeType, -1);
        dialog.check(kDlgOption1, m_shared.zip_first);
        dialog.check(kDlgOption2, m_shared.auto_email);
        // Auto e-mail and the clipboard exclude each other, so the button follows the flag here
        // and again in option2.
        dialog.enable(kDlgClipboard, !m_shared.auto_email);
        // With the EMBL flag on, the code type is fixed and the list is locked.
        dialog.enable(kDlgCodeType, engine.set(EngineFlag::EncEmblFile, -1) != 1);
        // While inserting, the second option box stands for auto-script instead of auto e-mail.
        // Its check set above from auto_email is replaced below.
        if (m_shared.inserting) {
            dialog.show(kDlgClipboard, false);
            dialog.set_text(kDlgOption2, "&Auto-Script");
            // A missing callback counts as having no script. The setting is written as 0 before it
            // is read back, so the locked box also shows as unchecked.
            if (!(m_services.has_hook_script && m_services.has_hook_script())) {
                dialog.enable(kDlgOption2, false);
                m_services.settings.write_int("Hook App", "AutoScript", 0);
            }
            m_shared.auto_script = m_services.settings.read_int("Hook App", "AutoScript", 0) != 0;
            dialog.check(kDlgOption2, m_shared.auto_script);
            dialog.show(kDlgOptions, false);
        }
    } else {
        m_code = engine.set(EngineFlag::DecCodeType, -1);
        dialog.check(kDlgOption1, m_shared.unzip_after);
        dialog.check(kDlgOption2, m_shared.tandrel_first);
    }
    // Needs the list filled above, as the code is an index into it.
    dialog.select_code(m_code);
    show_caption(dialog, m_code);
    return 1;
}

UINT FileDialogHook::command(FileDialogControls& dialog, WPARAM id, WORD notification, int selected_code)
{
    if (m_style == TVCodeStyle::fsStandard)
        return 0;
    // Ctrl with OK takes the typed text as a file pattern instead of a file name. The dialog
    // closes by way of IDCANCEL, and finish_file_dialog still reports a result because pattern is
    // set.
    if (id == IDOK && dialog.control_key_down()) {
        m_shared.typed = first_word(dialog.edit_text());
        m_shared.pattern = true;
        dialog.post_command(IDCANCEL);
    }
    if (id == kDlgClipboard)
        clipboard(dialog);
    if (id == kDlgCodeType && notification == CBN_SELCHANGE)
        code_changed(dialog, selected_code);
    if (id == kDlgOption1)
        option1(dialog);
    if (id == kDlgOption2)
        option2(dialog);
    if (id == kDlgOptions)
        options(dialog);
    return 0;
}

// Checks the settings that rule out clipboard use before it changes the mode. A refusal shows its
// message and returns with the dialog still open and clipboard_mode untouched.
void FileDialogHook::clipboard(FileDialogControls& dialog)
{
    const HWND owner = dialog.window();
    const SettingsFile& settings = m_services.settings;
    if (encode()) {
        if (settings.read_flag("Encode", "AllOneFile")) {
            tell(owner, texts::error_2900_you_cannot_have_the_all_in, "Velmora",
                MB_ICONEXCLAMATION, 7, 0);
            return;
        }
        // typed serves as scratch space for the test and is cleared whatever the outcome, so that
        // a name tested here is not left behind as a pattern.
        m_shared.typed = first_word(dialog.edit_text());
        const bool valid = !m_shared.typed.empty() && dialog.valid_file_title(m_shared.typed);
        m_shared.typed.clear();
        if (!valid) {
            tell(owner,
                texts::error_2901_the_selected_filename_is_illegal_or,
                "Velmora", MB_ICONEXCLAMATION, 7, 0);
            return;
        }
    } else if (settings.read_flag("Decode", "Tandrel")) {
        tell(owner, texts::error_2902_you_cannot_have_the_tandrel_first, "Velmora",
            MB_ICONEXCLAMATION, 7, 0);
        return;
    }
    if (settings.read_int("Velmora", "MemorySwapMode", 0) == 1) {
        tell(owner, texts::error_2903_you_cannot_have_the_memory_swapping, "Velmora",
            MB_ICONEXCLAMATION, 7, 0);
        return;
    }
    m_shared.clipboard_mode = true;
    // Encoding needs the file name from the dialog and so closes with OK. Decoding takes its input
    // from the clipboard and closes with IDCANCEL; finish_file_dialog turns that into a result
    // because clipboard_mode is set.
    dialog.post_command(encode() ? IDOK : IDCANCEL);
}

void FileDialogHook::code_changed(FileDialogControls& dialog, int code)
{
    Engine& engine = m_services.engine;
    // BASE64 works with header type 1; another code gets back the type saved by init_dialog.
    if (encode())
        engine.set(EngineFlag::EncHeaderType, code == kBase64 ? 1 : m_saved_header_type);
    // A user-defined code needs a table of exactly 64 characters. A table of another length
    // refuses the choice.
    if (code == kUserDefined && engine.set(EngineText::AlternateTable, "Status_Return").size() != 64) {
        tell(dialog.window(),
            encode() ? texts::error_2904_you_must_first_create_a_valid : texts::error_2905_you_must_first_create_a_valid,
            "Code Type", MB_ICONEXCLAMATION, 8, 0);
        // The list goes back to its first entry; list, caption and the code
        // in force agree on it again.
        code = 0;
        dialog.select_code(code);
        if (encode())
            engine.set(EngineFlag::EncHeaderType, m_saved_header_type);
    }
    // Stored after the table test, so a refused choice of 2 is saved and passed to the engine as
    // 0.
    m_code = code;
    show_caption(dialog, code);
    if (encode()) {
        m_services.settings.write_int("Encode", "CodeType", code);
        engine.set(EngineFlag::EncCodeType, static_cast<std::int16_t>(code));
    } else {
        m_services.settings.write_int("Decode", "CodeType", code);
        engine.set(EngineFlag::DecCodeType, static_cast<std::int16_t>(code));
        // Picking a decode code, BASE64 or not, resets the Base64 mode.
        engine.set(EngineFlag::DecBase64Mode, 0);
    }
}

// Flips the remembered flag instead of reading the control, then sets the check from it, so flag,
// setting and box agree after the click.
void FileDialogHook::option1(FileDialogControls& dialog)
{
    bool& flag = encode() ? m_shared.zip_first : m_shared.unzip_after;
    flag = !flag;
    if (encode())
        m_services.settings.write_int("Encode", "ZIPFirst", flag ? 1 : 0);
    else
        m_services.settings.write_int("Decode", "UNZIPAfter", flag ? 1 : 0);
    dialog.check(kDlgOption1, flag);
}

// One box with three meanings: auto-script when encoding for an insertion, auto e-mail for other
// encoding, Tandrel first for decoding. The branches return early, so their order matters: the
// insertion test has to come before the plain encode test.
void FileDialogHook::option2(FileDialogControls& dialog)
{
    const SettingsFile& settings = m_services.settings;
    if (encode() && m_shared.inserting) {
        m_shared.auto_script = !m_shared.auto_script;
        settings.write_int("Hook App", "AutoScript", m_shared.auto_script ? 1 : 0);
        dialog.check(kDlgOption2, m_shared.auto_script);
        return;
    }
    if (encode()) {
        // The address is needed for switching on; switching off works without one.
        if (!m_shared.auto_email && settings.read_text("E-Mail/Post", "ReturnAddress").empty()) {
            tell(m_services.active_window ? m_services.active_window() : dialog.window(),
                "You must first enter a Return Address under the E-Mail/Post options.", "Velmora", MB_ICONEXCLAMATION, 8, 0);
            // The flag has not changed, so this sets the box back to the state it had before the
            // click.
            dialog.check(kDlgOption2, m_shared.auto_email);
            return;
        }
        m_shared.auto_email = !m_shared.auto_email;
        settings.write_int("Encode", "AutoEMail", m_shared.auto_email ? 1 : 0);
        dialog.check(kDlgOption2, m_shared.auto_email);
        // Keeps the exclusion set up in init_dialog: auto e-mail on locks the clipboard button.
        dialog.enable(kDlgClipboard, !m_shared.auto_email);
        return;
    }
    m_shared.tandrel_first = !m_shared.tandrel_first;
    // The flag is already flipped here, so switching Tandrel off asks nothing.
    if (m_shared.tandrel_first && m_services.engine.set(EngineFlag::DecDumpOption, -1) == 1) {
        const int answer = tell(dialog.window(), "Tandrel is incompatible with the \"Dump Files\" option...Would you like to disable \"Dump Files\"?",
            "Velmora", MB_YESNO | MB_ICONEXCLAMATION, 8, IDYES);
        // Yes turns the dump option off in both the settings and the engine, so that the two
        // agree. Another answer takes back the flip, and the lines below then store and show 0.
        if (answer == IDYES) {
            settings.write_int("Decode", "TempDirOn", 0);
            m_services.engine.set(EngineFlag::DecDumpOption, 0);
        } else {
            m_shared.tandrel_first = false;
        }
    }
    settings.write_int("Decode", "Tandrel", m_shared.tandrel_first ? 1 : 0);
    dialog.check(kDlgOption2, m_shared.tandrel_first);
}

void FileDialogHook::options(FileDialogControls& dialog)
{
    // The close is posted first, yet the dialog is still asked for its directory below. This
    // relies on post_command coming back before the dialog goes away.
    dialog.post_command(IDCANCEL);
    // The directory is remembered in lower case with a trailing backslash. An empty or missing
    // directory leaves the stored one alone.
    if (const std::string dir = dialog.current_directory(); !dir.empty() && dialog.directory_exists(dir))
        m_services.settings.write("Velmora", "ActiveDirectory", with_trailing_backslash(text::to_lower(dir)));
    if (m_services.post_suite_command)
        m_services.post_suite_command(static_cast<WPARAM>(encode() ? SuiteCommand::ConfigureEncode : SuiteCommand::ConfigureDecode));
}

// Builds the job list once the dialog has closed. The chosen files are taken first, a typed
// pattern then replaces them, and clipboard mode can turn a cancelled dialog into a result.
FileDialogOutcome finish_file_dialog(TVCodeStyle style, Engine& engine, bool chosen, const std::vector<std::string>& files,
    const std::string& file_name, const FileDialogShared& shared, const std::optional<std::string>& pattern_path,
    const std::function<std::vector<std::string>(const std::string& pattern)>& matches)
{
    FileDialogOutcome outcome;
    const bool decode = style == TVCodeStyle::fsDecode;
    // The code is read back from the engine, where code_changed put the user's choice, and the
    // same code goes on each entry.
    const auto code = static_cast<std::uint16_t>(engine.set(decode ? EngineFlag::DecCodeType : EngineFlag::EncCodeType, -1));
    const auto kind = static_cast<std::uint16_t>(decode ? JobKind::Decode : JobKind::Encode);
    // A choice with no files still counts as a result; the message tells the caller why the list
    // is empty.
    if (chosen) {
        outcome.result = true;
        outcome.file_name = file_name;
        for (const auto& file : files)
            outcome.entries.push_back({ text::to_lower(file), code, kind });
        if (outcome.entries.empty())
            outcome.message = texts::error_2906_no_files_of_that_type_found;
    }
    // Both the flag and a resolved path are needed. The entries and message from the branch above
    // are dropped, so an earlier "no files" text cannot survive beside matches found here.
    if (shared.pattern && pattern_path) {
        outcome.result = true;
        outcome.file_name = *pattern_path;
        outcome.entries.clear();
        outcome.message.clear();
        for (const auto& match : matches(*pattern_path))
            outcome.entries.push_back({ text::to_lower(match), code, kind });
        if (outcome.entries.empty())
            outcome.message = texts::error_2908_no_files_of_that_type_found;
    }
    // Clipboard mode makes the outcome true even with no file chosen. After a decode closed this
    // way without a pattern, the entries are empty, so callers must look at clipboard_mode before
    // they rely on the list.
    outcome.clipboard_mode = shared.clipboard_mode;
    if (outcome.clipboard_mode)
        outcome.result = true;
    return outcome;
}

} // namespace velmora
