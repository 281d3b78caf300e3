// The notebook's E-Mail/Post page: the sender data in [E-Mail/Post].
#pragma once

#include <velmora/configuration.h>

#include <string>

namespace velmora {

struct EMailPostPage {
    std::string your_name;
    std::string return_address;
    std::string organization;
    std::string reply_to;
    std::string subject_format;
    std::string time_zone;

    // Without a return address nothing can be mailed: saving turns Auto E-Mail/Post off.
    bool turns_auto_email_off() const { return return_address.empty(); }
};

EMailPostPage load_email_post_page(const SettingsFile& file);
std::optional<PageRefusal> save_email_post_page(const EMailPostPage& page, PassContext& pass);

} // namespace velmora
