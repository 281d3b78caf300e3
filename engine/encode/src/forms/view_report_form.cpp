/*
 * Shows a report file in a read-only modal window. Showing the form loads the text and the stored
 * delete setting through the ReportIo, and closing it hands the path and the state of the check
 * box to close_viewer. The ReportIo is held by reference and must outlive the form.
 */
#include "encode_forms.h"

#include <common/window_placement.h>

namespace vme::encode {

TVIEW_RPT::TVIEW_RPT(HWND owner, std::string path, ReportIo& io)
    : vcl::TForm(nullptr, "TVIEW_RPT")
    , m_owner(owner)
    , m_path(std::move(path))
    , m_io(io)
{
    SetName("VIEW_RPT");
    SetCaption("Velmora - Report File Viewer");
    SetBorderStyle(vcl::TFormBorderStyle::Dialog);
    SetBounds(0, 0, 600, 420);
    FileLabel.SetCaption("File:");
    FileLabel.SetBounds(8, 8, 40, 16);
    FileName.SetBounds(52, 8, 540, 16);
    ReportDisplay.SetBounds(8, 30, 584, 320);
    ReportDisplay.SetReadOnly(true);
    ReportDisplay.SetScrollBars(vcl::TScrollStyle::Both);
    ReportDisplay.SetWordWrap(false);
    OKButton.SetCaption("OK");
    OKButton.SetBounds(8, 360, 80, 26);
    OKButton.SetDefault(true);
    // The button is both default and cancel, so Enter and Escape close the viewer alike.
    OKButton.SetCancel(true);
    OKButton.SetModalResult(vcl::mrOk);
    DeleteAfterView.SetCaption("&Delete Report File After Viewing");
    DeleteAfterView.SetBounds(110, 364, 300, 20);
    OnShow = [this](vcl::TObject& sender) { FormShow(sender); };
    OnCloseQuery = [this](vcl::TObject& sender, bool& can_close) { FormCloseQuery(sender, can_close); };
}

void TVIEW_RPT::FormShow(vcl::TObject&)
{
    FileName.SetCaption(m_path);
    DeleteAfterView.SetChecked(delete_after_view_setting(m_io));
    common::CenterWindowOver(m_owner, Handle(), 0, 0);
    // A maximum of 0 lifts the memo's length limit, so it is set before the text goes in.
    ReportDisplay.SetMaxLength(0);
    ReportDisplay.Lines().Assign(load_viewer_text(m_io, m_path).lines);
}

void TVIEW_RPT::FormCloseQuery(vcl::TObject&, bool& can_close)
{
    close_viewer(m_io, m_path, DeleteAfterView.Checked());
    ReportDisplay.Lines().Clear();
    can_close = true;
}

void run_report_viewer(HWND owner, const std::string& path, ReportIo& io)
{
    // The path is cut to 255 characters, and the cut path is the one shown, loaded and closed.
    TVIEW_RPT form(owner, path.substr(0, 255), io);
    form.AfterConstruction();
    form.ShowModal();
}

} // namespace vme::encode
