// TDEL_FILE, the list of files about to be deleted, and the About boxes
// TAboutBox and TExtInfoBox.
#include "small_forms.h"

#include <common/window_placement.h>
#include <vcl/forms.h>
#include <win/dos.h>
#include <win/gmem.h>
#include <win/messages.h>
#include <win/user.h>

#include <vmefmext.h>
#include <vmehook.h>
#include <vmhlpkey.h>

namespace velmora {

namespace {

// The list box reads the directory itself once it has a mask and a path, and the form only shows
// what it finds. The form deletes nothing, and its single button gives no choice to hand back.
class TDEL_FILE final : public vcl::TForm {
public:
    TDEL_FILE(HWND owner, const std::string& caption, const std::string& directory)
        : vcl::TForm(nullptr, "TDEL_FILE")
        , m_owner(owner)
    {
        SetName("DEL_FILE");
        SetCaption(caption);
        SetBorderStyle(vcl::TFormBorderStyle::Dialog);
        SetBounds(0, 0, 260, 300);
        SetClientSize(260, 300);
        Label1.SetCaption("Files being deleted:");
        Label1.SetBounds(8, 8, 240, 18);
        cl_DelFiles.SetBounds(8, 30, 244, 220);
        // Read-only, hidden and system files are asked for too, so files that a plain listing
        // would leave out can appear. The mask has no directory flag.
        cl_DelFiles.SetFileType(faReadOnly | faHidden | faSysFile | faArchive);
        cl_DelFiles.SetDirectory(directory);
        OKBtn.SetCaption("OK");
        OKBtn.SetBounds(90, 262, 80, 28);
        // OK is both the default and the cancel button, so Enter and Esc end the form in the same
        // way.
        OKBtn.SetDefault(true);
        OKBtn.SetCancel(true);
        OKBtn.SetModalResult(vcl::mrOk);
        OnShow = [this](vcl::TObject&) { common::CenterWindowOver(m_owner, Handle(), 0, 0); };
    }

private:
    HWND m_owner;
    // These initializers run before the constructor body, which is why the body can already place
    // the controls.
    vcl::TLabel& Label1 = vcl::Make<vcl::TLabel>(*this, "Label1");
    vcl::TFileListBox& cl_DelFiles = vcl::Make<vcl::TFileListBox>(*this, "cl_DelFiles");
    vcl::TButton& OKBtn = vcl::Make<vcl::TButton>(*this, "OKBtn");
};

// A form of labels and values, with OK (and for the About box More...).
class TInfoForm : public vcl::TForm {
public:
    TInfoForm(const char* form_class, const char* name, const char* caption, HWND main)
        : vcl::TForm(nullptr, form_class)
        , m_main(main)
    {
        SetName(name);
        SetCaption(caption);
        SetBorderStyle(vcl::TFormBorderStyle::Dialog);
        OnShow = [this](vcl::TObject&) { common::CenterOverOwner(m_main, Handle(), 0, 0); };
    }

protected:
    // Rows are 22 pixels apart from a top of 10, so row 3 lies at 10 + 3 * 22 = 76. The row number
    // also goes into the left label's component name, so use each number once in a form.
    void Line(int row, const std::string& label, const std::string& value_name, const std::string& value)
    {
        auto& left = vcl::Make<vcl::TLabel>(*this, "Label" + std::to_string(row));
        left.SetCaption(label);
        left.SetBounds(8, 10 + row * 22, 190, 18);
        auto& right = vcl::Make<vcl::TLabel>(*this, value_name);
        right.SetCaption(value);
        right.SetBounds(200, 10 + row * 22, 200, 18);
    }
    // Call this after the lines, with rows equal to their number, because the form's height comes
    // from it. Three rows put the buttons at 20 + 66 = 86 and make the client area 128 high; eight
    // rows give 196 and 238.
    void Buttons(int rows, bool more)
    {
        const int y = 20 + rows * 22;
        SetBounds(0, 0, 410, y + 42);
        SetClientSize(410, y + 42);
        auto& ok = vcl::Make<vcl::TButton>(*this, "OKBtn");
        ok.SetCaption("OK");
        // Both layouts are centred on 205, half of the width of 410: one button covers 165 to 245,
        // and a pair covers 110 to 300.
        ok.SetBounds(more ? 110 : 165, y, 80, 28);
        ok.SetDefault(true);
        ok.SetCancel(true);
        ok.SetModalResult(vcl::mrOk);
        if (more) {
            auto& button = vcl::Make<vcl::TButton>(*this, "MoreBtn");
            button.SetCaption("More...");
            button.SetBounds(220, y, 80, 28);
            // mrYes is how ShowAboutForm tells More... from OK.
            button.SetModalResult(vcl::mrYes);
        }
    }

private:
    HWND m_main;
};

class TAboutBox final : public TInfoForm {
public:
    explicit TAboutBox(HWND main)
        : TInfoForm("TAboutBox", "AboutBox", "About Velmora", main)
    {
        Line(0, "Velmora", "ProductName", "Version 2.7 Revision 3");
        Line(1, "Mail and news encoding and decoding", "Comments", "");
        Line(2, "Released", "ReleaseDate", "October 31, 1996");
        Buttons(3, true);
    }
};

class TExtInfoBox final : public TInfoForm {
public:
    // The values are read once, while the form is built, so the memory and resource figures do not
    // change while it is open.
    TExtInfoBox(MainCore& core, HWND main)
        : TInfoForm("TExtInfoBox", "ExtInfoBox", "More About Velmora", main)
    {
        Line(0, "Velmora Version:", "ex_Velmora", "2.7 Revision 3 Build a");
        Line(1, "Velmora Engine Version:", "ex_VMEngine", core.engine().compile_info());
        Line(2, "Velmora Menu-Hook Version:", "ex_VMEHook", VMEHOOKCOMPILEINFO());
        Line(3, "File Manager Extension Version:", "ex_VMEFMExt", VMEFMEXTCOMPILEINFO());
        Line(4, "Release Date:", "ex_ReleaseDate", "October 31, 1996");
        Line(5, "Velmora Help Key Version:", "ex_HelpKey", VMHLPKEYCOMPILEINFO());
        // The division drops any part of a kilobyte.
        Line(6, "Memory:", "ex_Memory", std::to_string(GetFreeSpace(0) / 1024) + " KB Free");
        Line(7, "System Resources:", "ex_SystemRes", std::to_string(GetFreeSystemResources(GFSR_SYSTEMRESOURCES)) + "% Free");
        Buttons(8, false);
    }
};

} // namespace

// Returns once the user has closed the list, and the modal result is dropped, so a caller cannot
// take the return as consent.
void ShowDeleteList(HWND owner, const std::string& caption, const std::string& directory)
{
    TDEL_FILE form(owner, caption, directory);
    form.AfterConstruction();
    form.ShowModal();
}

void ShowAboutForm(MainCore& core, HWND main)
{
    bool more = false;
    {
        // The inner block destroys the About box before the second form is made, so the two are
        // never open together; only the flag outlives it.
        TAboutBox about(main);
        about.AfterConstruction();
        more = about.ShowModal() == vcl::mrYes;
    }
    if (!more)
        return;
    TExtInfoBox info(core, main);
    info.AfterConstruction();
    info.ShowModal();
}

} // namespace velmora
