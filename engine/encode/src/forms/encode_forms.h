// The engine's forms of encoding and reports: the descriptive text form
// TDESC_TEXT and the report viewer TVIEW_RPT.
#pragma once

#include "encode/report_files.h"

#include <vcl/forms.h>
#include <vcl/stdctrls.h>

#include <optional>
#include <string>
#include <vector>

namespace vme::encode {

class TDESC_TEXT : public vcl::TForm {
public:
    explicit TDESC_TEXT(HWND owner);

    // The memo's lines after OK; nothing after Cancel.
    const std::optional<std::vector<std::string>>& Description() const { return m_text; }

private:
    void FormShow(vcl::TObject& sender);
    void FormCloseQuery(vcl::TObject& sender, bool& can_close);

    HWND m_owner { 0 };
    std::optional<std::vector<std::string>> m_text;
    vcl::TMemo& id_DescText = vcl::Make<vcl::TMemo>(*this, "id_DescText");
    vcl::TButton& OKBtn = vcl::Make<vcl::TButton>(*this, "OKBtn");
    vcl::TButton& CancelBtn = vcl::Make<vcl::TButton>(*this, "CancelBtn");
};

class TVIEW_RPT : public vcl::TForm {
public:
    TVIEW_RPT(HWND owner, std::string path, ReportIo& io);

    const vcl::TMemo& Display() const { return ReportDisplay; }

private:
    void FormShow(vcl::TObject& sender);
    void FormCloseQuery(vcl::TObject& sender, bool& can_close);

    HWND m_owner { 0 };
    std::string m_path;
    ReportIo& m_io;
    vcl::TLabel& FileLabel = vcl::Make<vcl::TLabel>(*this, "FileLabel");
    vcl::TLabel& FileName = vcl::Make<vcl::TLabel>(*this, "FileName");
    vcl::TMemo& ReportDisplay = vcl::Make<vcl::TMemo>(*this, "ReportDisplay");
    vcl::TButton& OKButton = vcl::Make<vcl::TButton>(*this, "OKButton");
    vcl::TCheckBox& DeleteAfterView = vcl::Make<vcl::TCheckBox>(*this, "DeleteAfterView");
};

// Shows the form modally; the lines of the text, or nothing when cancelled.
std::optional<std::vector<std::string>> run_desc_text_form(HWND owner);
// Shows the report viewer modally on the path.
void run_report_viewer(HWND owner, const std::string& path, ReportIo& io);

} // namespace vme::encode
