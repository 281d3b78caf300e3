// TVMEDialog: the main program's encode and decode file dialog over the
// platform's open-file dialog, with the templates VMEDLG_ENCODE and
// VMEDLG_DECODE and the program's hook procedure. Headless, the answer
// script names it "TVMEDialog" (fields FileName, CodeType, ZIPFirst,
// EMailPost, UNZIPAfter, TandrelFirst; buttons OK, Cancel, ">> &Clipboard",
// "&Clipboard >>", "&Options...").
#pragma once

#include <velmora/file_dialog.h>

#include <common/dialogs.h>

#include <string>

namespace velmora {

// The dialog template of a job dialog (fsEncode or fsDecode).
common::DialogTemplate vme_dialog_template(TVCodeStyle style);

class TVMEDialog {
public:
    explicit TVMEDialog(TVCodeStyle style = TVCodeStyle::fsStandard)
        : m_style(style)
    {
    }

    TVCodeStyle CodeStyle() const { return m_style; }
    void SetCodeStyle(TVCodeStyle style) { m_style = style; }
    void SetTitle(std::string title) { m_title = std::move(title); }
    void SetFilter(std::string filter) { m_filter = std::move(filter); }
    void SetFilterIndex(int index) { m_filter_index = index; }
    // One trailing backslash goes, except from a drive root.
    void SetInitialDir(std::string dir);
    void SetFileName(std::string name) { m_file_name = std::move(name); }
    void SetOptions(common::TKZOpenOptions options) { m_options = options; }

    // Runs the dialog over the main window; the outcome holds the job list
    // it made, the file name, the clipboard mode and the dialog's directory.
    bool Execute(const FileDialogServices& services, FileDialogShared& shared);
    const FileDialogOutcome& Outcome() const { return m_outcome; }
    const std::string& FileName() const { return m_outcome.file_name; }

private:
    TVCodeStyle m_style;
    std::string m_title;
    std::string m_filter;
    int m_filter_index { 1 };
    std::string m_initial_dir;
    std::string m_file_name;
    common::TKZOpenOptions m_options { common::ofHideReadOnly };
    FileDialogOutcome m_outcome;
};

} // namespace velmora
