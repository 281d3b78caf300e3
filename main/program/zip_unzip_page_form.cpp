// The ZIP/UNZIP page of the notebook: the outside ZIP and UNZIP programs,
// their parameters, the extension of zipped files, where unzipped files go
// and how the programs' windows show.
#include "browse_file.h"
#include "control_at.h"
#include "notebook_page.h"

#include <velmora/zip_unzip_page.h>

#include <vcl/extctrls.h>
#include <vcl/stdctrls.h>

namespace velmora {

namespace {

// Moves the ZIP and UNZIP settings between the settings file and the page's controls, with a
// ZipUnzipPage record in between. Build must run first, because Load and Save use the control
// pointers it sets without testing them. Load fills the controls from the record, and Save
// collects them into a new record and passes it on with the pass context.
class ZipUnzipPageForm final : public NotebookPage {
public:
    explicit ZipUnzipPageForm(PageHost& host)
        : m_host(host)
    {
    }

    void Build(vcl::TGroupBox& g) override
    {
        pk_ZIPFile = &Field(g, "pk_ZIPFile", 18, "&ZIP Filename:", 255);
        // The handler looks up the edit field through this page when clicked, so the page has to
        // live as long as its buttons can be used.
        Browse(g, "pk_QM1", 18, [this] { BrowseFileInto(*pk_ZIPFile, m_host.notebook(), "ZIP Executable Filename"); });
        pk_ZIPCmdLn = &Field(g, "pk_ZIPCmdLn", 44, "Z&IP Param(s):", 255);
        pk_UNZIPFile = &Field(g, "pk_UNZIPFile", 70, "&UNZIP Filename:", 255);
        Browse(g, "pk_QM2", 70, [this] { BrowseFileInto(*pk_UNZIPFile, m_host.notebook(), "UNZIP Executable Filename"); });
        pk_UNZIPCmdLn = &Field(g, "pk_UNZIPCmdLn", 96, "UNZI&P Param(s):", 255);
        at<vcl::TLabel>(g, "Label5", 10, 126, 180, 16, "E&xtension for ZIPped Files:");
        pk_ZIPExt = &at<vcl::TEdit>(g, "pk_ZIPExt", 192, 122, 60, 22, nullptr);
        // Four characters leave room for a dot and three letters.
        pk_ZIPExt->SetMaxLength(4);
        UNZIPped_File_Directory = &at<vcl::TRadioGroup>(g, "UNZIPped_File_Directory", 10, 154, 300, 90, "UNZIPped &File(s) Directory");
        // The order of the items is the stored value: dir_option 0, 1 or 2. Moving an item would
        // change the meaning of saved settings.
        UNZIPped_File_Directory->Items().Assign({ "Def&ault to location of Input file", "User select &on UNZIP", "&Set: " });
        // Placed inside the radio group's frame, beside its third item, "Set". The field ends at x
        // 264, so its browse button goes to 268 instead of the default 416.
        pk_SetPKDir = &at<vcl::TEdit>(g, "pk_SetPKDir", 60, 218, 204, 22, nullptr);
        pk_SetPKDir->SetMaxLength(255);
        Browse(g, "pk_QM3", 218, [this] { m_host.browse_directory(*pk_SetPKDir, "UNZIPped File(s) Directory"); }, 268);
        Show_Options = &at<vcl::TRadioGroup>(g, "Show_Options", 318, 154, 136, 90, "Sho&w Options");
        // Load and Save cast between this index and ZipShow, so the items must keep the order of
        // its values.
        Show_Options->Items().Assign({ "&Normal", "&Minimized", "Hidd&en" });
    }

    void Load(const SettingsFile& file) override
    {
        const ZipUnzipPage p = load_zip_unzip_page(file);
        pk_ZIPFile->SetText(p.zip_path);
        pk_ZIPCmdLn->SetText(p.zip_param);
        pk_UNZIPFile->SetText(p.unzip_path);
        pk_UNZIPCmdLn->SetText(p.unzip_param);
        pk_ZIPExt->SetText(p.extension);
        UNZIPped_File_Directory->SetItemIndex(p.dir_option);
        pk_SetPKDir->SetText(p.directory);
        Show_Options->SetItemIndex(static_cast<int>(p.show));
    }

    std::optional<PageRefusal> Save(PassContext& pass) const override
    {
        ZipUnzipPage p;
        p.zip_path = pk_ZIPFile->Text();
        p.zip_param = pk_ZIPCmdLn->Text();
        p.unzip_path = pk_UNZIPFile->Text();
        p.unzip_param = pk_UNZIPCmdLn->Text();
        p.extension = pk_ZIPExt->Text();
        p.dir_option = static_cast<std::int16_t>(UNZIPped_File_Directory->ItemIndex());
        p.directory = pk_SetPKDir->Text();
        // With no item selected the index is -1; it is raised to 0, the first item, before the
        // cast.
        p.show = static_cast<ZipShow>(std::max(0, Show_Options->ItemIndex()));
        // The page checks nothing itself; a refusal comes from this call and is passed to the
        // caller unchanged.
        return save_zip_unzip_page(p, pass);
    }

private:
    // Makes one row: the label, named after the field with "Label" added, and the edit field,
    // which ends at x 412, just left of the default browse button.
    static vcl::TEdit& Field(vcl::TGroupBox& g, const char* name, int y, const char* caption, int length)
    {
        at<vcl::TLabel>(g, (std::string(name) + "Label").c_str(), 10, y + 4, 120, 16, caption);
        auto& edit = at<vcl::TEdit>(g, name, 132, y, 280, 22, nullptr);
        edit.SetMaxLength(length);
        return edit;
    }

    static void Browse(vcl::TGroupBox& g, const char* name, int y, std::function<void()> browse, int x = 416)
    {
        at<vcl::TButton>(g, name, x, y, 32, 22, "...").OnClick = [browse = std::move(browse)](vcl::TObject&) { browse(); };
    }

    // Kept by reference, so the host must outlive the page.
    PageHost& m_host;
    // This and the pointers below are null until Build; the page never deletes the controls.
    vcl::TEdit* pk_ZIPFile { nullptr };
    vcl::TEdit* pk_ZIPCmdLn { nullptr };
    vcl::TEdit* pk_UNZIPFile { nullptr };
    vcl::TEdit* pk_UNZIPCmdLn { nullptr };
    vcl::TEdit* pk_ZIPExt { nullptr };
    vcl::TRadioGroup* UNZIPped_File_Directory { nullptr };
    vcl::TEdit* pk_SetPKDir { nullptr };
    vcl::TRadioGroup* Show_Options { nullptr };
};

} // namespace

// The page comes back without controls; the caller owns it and has to call Build before Load or
// Save.
std::unique_ptr<NotebookPage> MakeZipUnzipPage(PageHost& host)
{
    return std::make_unique<ZipUnzipPageForm>(host);
}

} // namespace velmora
