// The E-Mail/Post destinations of an encode job and the mail request queue:
// the rules of the destinations form and the queueing of its parts into
// spool jobs, apart from the form and from the libraries that write the
// spool records, so that tests run them against a recording port.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// The engine's description of an encode job in e-mail mode.
struct MailJob {
    std::int16_t flag {};
    std::int32_t parts { 1 };
    std::string path; // part 1 without extension
    std::string subject;
};

// What the destinations form holds when OK is pressed.
struct MailDestinations {
    std::string to, cc, bcc, post;
    std::string subject;
    bool apply_subject_to_all {};
    bool auto_number_subject {};
};

// The spool writers and the files the queueing uses.
class MailSpoolPort {
public:
    virtual ~MailSpoolPort() = default;
    virtual MailJob job() = 0;                  // VMEGETEMAILPOSTDATA
    virtual bool set_job(const MailJob& job) = 0; // VMESETEMAILPOSTDATA
    // SAVERCPDATA; true when the recipient file holds the list afterwards.
    virtual bool save_recipients(std::uint16_t kind, const std::string& rcp_file, const std::string& list) = 0;
    virtual bool create_header(std::uint16_t action, const std::string& data_file) = 0; // CREATEEPHEADER
    virtual bool file_exists(const std::string& path) = 0;
    virtual void delete_file(const std::string& path) = 0;
    virtual std::optional<std::vector<std::string>> read_lines(const std::string& path) = 0;
};

enum class MailQueueResult {
    Queued,
    BadAddress,      // a destination the daemon could not name in a command
    PartListMissing, // the part list of a job of several parts cannot be read
    RecipientsNotSaved,
    HeaderFailed,
};

struct MailQueueOutcome {
    MailQueueResult result { MailQueueResult::Queued };
    std::string detail;   // the refused address, the file that failed
    int parts_queued {};
};

// The path with its extension (the last dot after the last backslash or
// slash) replaced by `extension` (with its dot).
std::string with_extension(const std::string& path, std::string_view extension);
std::string without_extension(const std::string& path);

// OK is enabled by a To text with "@" after its first character, or a Post text.
bool destinations_complete(std::string_view to, std::string_view post);

// A comma-separated field as the spool records take it: items trimmed,
// empty ones dropped, joined by ","; nullopt (with the refused item in
// `refused`) when an item holds a control character, a blank, "<" or ">".
std::optional<std::string> normalised_list(std::string_view field, std::string* refused = nullptr);

// The subject of a part: the form's text, " (n/count)" added when numbered.
std::string part_subject(const std::string& subject, bool numbered, int part, int count);

// Queues every part of the engine's job with the form's destinations: for
// each part the job record, the recipient file and the header files. The
// part list file of a job of several parts is deleted at the end.
MailQueueOutcome queue_mail_job(MailSpoolPort& port, const MailDestinations& form);

// One text file already in the spool directory queued as one e-mail to the
// comma-separated recipients, each step checked.
MailQueueOutcome spool_mail_request(MailSpoolPort& port, const std::string& data_file, const std::string& subject,
    const std::string& recipients);

// The spool name of a moment: 'A' + hour, minute, second, millisecond, ".dat".
std::string spool_name(int hour, int minute, int second, int millisecond);

// The message shown when queueing failed.
std::string mail_queue_failure_text(const MailQueueOutcome& outcome);

} // namespace velmora
