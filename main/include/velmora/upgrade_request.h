// The automatic upgrade request: the four requests to the maker's mail
// auto-responders, their request files, and the sending pass that writes
// each file, copies it into the spool directory and queues it as one
// e-mail, apart from the form and the spool libraries.
#pragma once

#include <velmora/mail_destinations.h>
#include <velmora/settings.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

enum class UpgradeRequest { Software, HelpFile, Information, Maker };

struct UpgradeRequestEntry {
    UpgradeRequest request;
    const char* file_name; // in the working directory
    const char* subject;
    const char* key;       // [Upgrade] key of its auto-responder's address (defaults in the settings table)
};

// The four requests in the order they are sent.
const std::array<UpgradeRequestEntry, 4>& upgrade_requests();

// The auto-responders' addresses, in the order of upgrade_requests().
using UpgradeAddresses = std::array<std::string, 4>;
UpgradeAddresses upgrade_addresses(const SettingsFile& settings);

// The items of the largest mail the user takes, and the code the request
// file carries for an index ("NA" for "No Limit" and anything unknown).
const std::array<const char*, 7>& upgrade_size_items();
std::string upgrade_size_code(int index);

// Send Request is enabled by a name, an address without blanks and one request.
bool upgrade_send_enabled(std::string_view name, std::string_view address, bool any_request);

// The lines of a request file (written with CR LF after each).
std::vector<std::string> upgrade_request_lines(UpgradeRequest request, const std::string& recipient, const std::string& name,
    const std::string& address, const std::string& size_code);

// What the form holds when Send Request is pressed.
struct UpgradeForm {
    std::string name;
    std::string address;
    std::array<bool, 4> requested {};
    int size_index { 0 };
};

// The files and the spool the sending pass uses.
class UpgradeRequestPort {
public:
    virtual ~UpgradeRequestPort() = default;
    // Writes the request file whole; false when it failed.
    virtual bool write_request(const std::string& path, const std::vector<std::string>& lines) = 0;
    // A copy of the file in the spool directory under a new spool name; empty on failure.
    virtual std::string copy_to_spool(const std::string& source) = 0;
    // Queues the copy as one e-mail to the recipient, each step checked.
    virtual MailQueueOutcome spool_mail(const std::string& data_file, const std::string& subject, const std::string& recipient) = 0;
    // Starts or wakes the daemon (it has told the user and cleared the spool when it failed).
    virtual bool start_mail_daemon() = 0;
};

enum class UpgradeResult {
    Sent,
    NotQualified,  // the address holds no "@": the form stays open
    SpoolFailed,   // a request file, its copy or its queueing failed
    DaemonFailed,  // the daemon did not start
};

struct UpgradeOutcome {
    UpgradeResult result { UpgradeResult::Sent };
    std::string detail;            // the file or address that failed
    std::vector<std::string> written; // the request files written
};

// Writes and queues every request asked for, in table order, then starts
// the daemon; the first failure stops the rest.
UpgradeOutcome send_upgrade_requests(UpgradeRequestPort& port, const UpgradeForm& form, const UpgradeAddresses& to,
    const std::string& working_directory);

// The texts the form shows.
inline constexpr const char* kUpgradeNotQualified
    = "Please use a fully qualified internet e-mail address (format: USER@LOCATION ).";
inline constexpr const char* kUpgradeSpoolFailed
    = "ERROR VMD2201: Error spooling Request data file(s). Please contact _Tavrek_ for further assistance. Your request(s) "
      "have been saved but cannot be automatically e-mailed to _Tavrek_.";
std::string upgrade_sent_text(const std::string& working_directory);

} // namespace velmora
