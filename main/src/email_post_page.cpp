/*
 * Loads and saves the mail identity page, a set of text fields in one settings section. Saving
 * checks the name first and then queues the edits in the shared pass, so a refused name adds
 * nothing from this page.
 */
#include <velmora/email_post_page.h>
#include <velmora/main_texts.h>

#include <text/ascii.h>

namespace velmora {

namespace {

constexpr const char* kEMailPost = "E-Mail/Post";

} // namespace

EMailPostPage load_email_post_page(const SettingsFile& file)
{
    EMailPostPage page;
    page.your_name = file.read_text(kEMailPost, "YourName");
    page.return_address = file.read_text(kEMailPost, "ReturnAddress");
    page.organization = file.read_text(kEMailPost, "Organization");
    page.reply_to = file.read_text(kEMailPost, "ReplyTo");
    page.subject_format = file.read_text(kEMailPost, "PartsSubject");
    page.time_zone = file.read_text(kEMailPost, "TimeZone");
    return page;
}

std::optional<PageRefusal> save_email_post_page(const EMailPostPage& page, PassContext& pass)
{
    SettingsChanges& out = pass.changes;
    // One of these characters anywhere refuses the page: "Smith, J" fails on its comma. An empty
    // name passes.
    if (page.your_name.find_first_of("()<>,:;=@!/") != std::string::npos)
        return PageRefusal { 7, texts::invalid_characters_in_your_name, "Your Name" };
    out.set(kEMailPost, "YourName", page.your_name);
    out.set(kEMailPost, "ReturnAddress", page.return_address);
    // This edit goes to the [Encode] section, outside the page's own, and overrides an AutoEMail
    // value queued earlier in the same pass.
    if (page.turns_auto_email_off())
        out.set_flag("Encode", "AutoEMail", false);
    out.set(kEMailPost, "Organization", page.organization);
    out.set(kEMailPost, "ReplyTo", page.reply_to);
    out.set(kEMailPost, "PartsSubject", page.subject_format);
    // Stored in upper case, so "est" becomes "EST".
    out.set(kEMailPost, "TimeZone", text::to_upper(page.time_zone));
    return std::nullopt;
}

} // namespace velmora
