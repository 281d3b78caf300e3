// The E-Mail/Post page of the notebook: the sender data of mailed and
// posted jobs, and the button that opens the daemon's address book.
#include "control_at.h"
#include "notebook_page.h"

#include <velmora/email_post_page.h>
#include <velmora/main_texts.h>

#include <vcl/buttons.h>
#include <vcl/stdctrls.h>
#include <win/module.h>

#include <vmehook.h>

namespace velmora {

namespace {

// Keeps the texts of the page in its edit controls alone: Load fills them from the settings file,
// and Save gathers them into one EMailPostPage and returns whatever save_email_post_page answers.
// Build has to run before either, because it sets the control pointers both go through. The button
// works apart from this: it registers the notebook window under the slot below and then starts the
// address book.
constexpr std::uint8_t kAddressBookSlot = 1;

class EMailPostPageForm final : public NotebookPage {
public:
    explicit EMailPostPageForm(PageHost& host)
        : m_host(host)
    {
    }

    void Build(vcl::TGroupBox& g) override
    {
        struct Field {
            // A reference to the member pointer, so that assigning f.edit in the loop sets
            // UserName and the others even though the table is const.
            vcl::TEdit*& edit;
            const char* name;
            const char* caption;
            int length;
        };
        const Field fields[] = { { UserName, "UserName", "&Your Name:", 255 }, { ReturnAddress, "ReturnAddress", "&Return Address:", 255 },
            { Organization, "Organization", "&Organization:", 255 }, { ReplyToAddr, "ReplyToAddr", "Reply-&To:", 255 },
            { SubjectFormat, "SubjectFormat", "&Subject Format:", 255 }, { TimeZone, "TimeZone", "Time &Zone:", 4 } };
        // Rows are 32 apart: the six fields start at 22, 54 and so on to 182, y ends at 214, and
        // the button lands at 230.
        int y = 22;
        for (const Field& f : fields) {
            at<vcl::TLabel>(g, (std::string(f.name) + "Label").c_str(), 10, y + 4, 110, 16, f.caption);
            f.edit = &at<vcl::TEdit>(g, f.name, 124, y, f.length > 4 ? 320 : 60, 22, nullptr);
            f.edit->SetMaxLength(f.length);
            y += 32;
        }
        AddressBookBtn = &at<vcl::TBitBtn>(g, "AddressBookBtn", 124, y + 16, 220, 30, " Velmora Address Book...");
        AddressBookBtn->OnClick = [this](vcl::TObject&) { AddressBookBtnClick(); };
    }

    void Load(const SettingsFile& file) override
    {
        const EMailPostPage page = load_email_post_page(file);
        UserName->SetText(page.your_name);
        ReturnAddress->SetText(page.return_address);
        Organization->SetText(page.organization);
        ReplyToAddr->SetText(page.reply_to);
        SubjectFormat->SetText(page.subject_format);
        TimeZone->SetText(page.time_zone);
    }

    std::optional<PageRefusal> Save(PassContext& pass) const override
    {
        // Filled by position, so the order has to match the struct: swapping two of these strings
        // would still compile and save them under each other's names.
        const EMailPostPage page { UserName->Text(), ReturnAddress->Text(), Organization->Text(), ReplyToAddr->Text(), SubjectFormat->Text(),
            TimeZone->Text() };
        // Without a return address the pass turns [Encode] AutoEMail off; the
        // notebook closes after a pass that saved, so the Encode page's box
        // needs no change of its own.
        return save_email_post_page(page, pass);
    }

private:
    void AddressBookBtnClick()
    {
        // The window is registered before the start, so it is in place once the address book runs.
        // A start that succeeds leaves it registered; one that fails is reported and the slot goes
        // back to 0.
        SETEPDCBHANDLE(kAddressBookSlot, static_cast<std::uint16_t>(m_host.notebook()));
        if (EXECUTEVMESOCK(kAddressBookSlot, win::join_command_line({ m_host.core.settings().path() }).c_str()))
            return;
        m_host.tell(texts::error_2306_problem_executing_auto_e_mail_post, "Velmora", 7);
        SETEPDCBHANDLE(kAddressBookSlot, 0);
    }

    PageHost& m_host;
    vcl::TEdit* UserName { nullptr };
    vcl::TEdit* ReturnAddress { nullptr };
    vcl::TEdit* Organization { nullptr };
    vcl::TEdit* ReplyToAddr { nullptr };
    vcl::TEdit* SubjectFormat { nullptr };
    vcl::TEdit* TimeZone { nullptr };
    vcl::TBitBtn* AddressBookBtn { nullptr };
};

} // namespace

std::unique_ptr<NotebookPage> MakeEMailPostPage(PageHost& host)
{
    return std::make_unique<EMailPostPageForm>(host);
}

} // namespace velmora
