/*
 * Turns the upgrade form into request files, copies each into the spool, queues the copy as mail
 * and finally starts the mail daemon, all through the UpgradeRequestPort. One table ties each
 * request to its file name, subject and settings key. The form's requested marks and the address
 * list use that table's index, so the three must keep the same order.
 */
#include <velmora/upgrade_request.h>

namespace velmora {

const std::array<UpgradeRequestEntry, 4>& upgrade_requests()
{
    // Moving a row also moves which address and which requested mark belong to it, since both are
    // looked up by position.
    static const std::array<UpgradeRequestEntry, 4> entries { {
        { UpgradeRequest::Software, "softreq.txt", "VELMORA SOFTWARE REQUEST", "SoftwareRequestTo" },
        { UpgradeRequest::HelpFile, "helpreq.txt", "VELMORA HELP FILE REQUEST", "HelpFileRequestTo" },
        { UpgradeRequest::Information, "vinforeq.txt", "VELMORA INFORMATION REQUEST", "InformationRequestTo" },
        { UpgradeRequest::Maker, "tvrekreq.txt", "TAVREK INFORMATION REQUEST", "MakerRequestTo" },
    } };
    return entries;
}

UpgradeAddresses upgrade_addresses(const SettingsFile& settings)
{
    UpgradeAddresses out;
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = settings.read_text("Upgrade", upgrade_requests()[i].key);
    return out;
}

const std::array<const char*, 7>& upgrade_size_items()
{
    static const std::array<const char*, 7> items { "No Limit", "500K", "250K", "150K", "100K", "50K", "25K" };
    return items;
}

std::string upgrade_size_code(int index)
{
    // Index 0, "No Limit", has no size to send and gives "NA", as does an index outside the list.
    // Index 3 gives "150K".
    if (index < 1 || index >= static_cast<int>(upgrade_size_items().size()))
        return "NA";
    return upgrade_size_items()[static_cast<std::size_t>(index)];
}

bool upgrade_send_enabled(std::string_view name, std::string_view address, bool any_request)
{
    // A space anywhere in the address blocks sending here; a missing '@' is noticed only by
    // send_upgrade_requests.
    return !name.empty() && !address.empty() && address.find(' ') == std::string_view::npos && any_request;
}

std::vector<std::string> upgrade_request_lines(UpgradeRequest request, const std::string& recipient, const std::string& name,
    const std::string& address, const std::string& size_code)
{
    std::vector<std::string> lines { "", "This file should be e-mailed AS IS to: " + recipient, "" };
    // The other two requests consist of the e-mail instruction and its blank lines, with no user
    // data.
    if (request != UpgradeRequest::Software && request != UpgradeRequest::HelpFile)
        return lines;
    lines.push_back("username=" + name);
    lines.push_back("email=" + address);
    if (request == UpgradeRequest::Software)
        lines.push_back("software=velmora");
    lines.push_back("filesize=" + size_code);
    if (request == UpgradeRequest::Software)
        lines.push_back("version=2.7.3");
    lines.push_back("");
    return lines;
}

UpgradeOutcome send_upgrade_requests(UpgradeRequestPort& port, const UpgradeForm& form, const UpgradeAddresses& to,
    const std::string& working_directory)
{
    UpgradeOutcome outcome;
    if (form.address.find('@') == std::string::npos) {
        outcome.result = UpgradeResult::NotQualified;
        outcome.detail = form.address;
        return outcome;
    }
    const std::string size_code = upgrade_size_code(form.size_index);
    // Works on the shared outcome, so a failure result still lists the files written before it.
    const auto failed = [&](std::string detail) {
        outcome.result = UpgradeResult::SpoolFailed;
        outcome.detail = std::move(detail);
        return outcome;
    };
    // The first failure ends the run: later requests are not written and the daemon is not
    // started, while requests already queued stay queued.
    for (std::size_t i = 0; i < upgrade_requests().size(); ++i) {
        if (!form.requested[i])
            continue;
        const UpgradeRequestEntry& entry = upgrade_requests()[i];
        // The name is appended directly, so working_directory must already end in a separator.
        const std::string file = working_directory + entry.file_name;
        if (!port.write_request(file, upgrade_request_lines(entry.request, to[i], form.name, form.address, size_code)))
            return failed(file);
        outcome.written.push_back(file);
        const std::string copy = port.copy_to_spool(file);
        if (copy.empty())
            return failed(file);
        const MailQueueOutcome queued = port.spool_mail(copy, entry.subject, to[i]);
        if (queued.result != MailQueueResult::Queued)
            return failed(queued.detail.empty() ? copy : queued.detail);
    }
    // Started once, after the whole queue is filled. On failure the outcome still lists the
    // written files.
    if (!port.start_mail_daemon())
        outcome.result = UpgradeResult::DaemonFailed;
    return outcome;
}

std::string upgrade_sent_text(const std::string& working_directory)
{
    return "Request information e-mailed to _Tavrek_ and saved as ?????REQ.TXT in \"" + working_directory
        + "\". If the auto e-mail fails after this point, you can e-mail the separate requests to the addresses listed within "
          "each file.";
}

} // namespace velmora
