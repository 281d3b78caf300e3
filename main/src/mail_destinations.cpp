/*
 * Checks the address fields of a mail form and queues a job through a spool port, part by part.
 * For a part, the port is given the job data, then the recipient lists and last the header.
 * Addresses are checked before the port is touched, and the part list is read before the first
 * part is queued. A failure ends the work and reports how many parts were completed before it.
 */
#include <velmora/mail_destinations.h>

#include <daemon/mail_address.h>
#include <text/ascii.h>

#include <cstdio>

namespace velmora {

namespace {

constexpr std::size_t kRecordText = 255; // a subject or path line of the part list

// A dot before the last separator belongs to a directory: "C:\MAIL.DIR\JOB" has no extension,
// while "C:\MAIL.DIR\JOB.DAT" has one.
std::size_t extension_dot(const std::string& path)
{
    const auto dot = path.find_last_of('.');
    const auto separator = path.find_last_of("\\/");
    if (dot == std::string::npos || (separator != std::string::npos && dot < separator))
        return std::string::npos;
    return dot;
}

MailQueueOutcome failed(MailQueueResult result, std::string detail, int parts)
{
    return { result, std::move(detail), parts };
}

struct CheckedFields {
    std::string to, cc, bcc, post;
};

// Stops at the first field with an unusable address and leaves that address in refused for the
// message. An empty field is accepted and stays empty.
std::optional<CheckedFields> check_fields(const MailDestinations& form, std::string& refused)
{
    CheckedFields out;
    const std::pair<const std::string*, std::string*> fields[] = {
        { &form.to, &out.to }, { &form.cc, &out.cc }, { &form.bcc, &out.bcc }, { &form.post, &out.post }
    };
    for (const auto& [in, list] : fields) {
        auto checked = normalised_list(*in, &refused);
        if (!checked)
            return std::nullopt;
        *list = *checked;
    }
    return out;
}

} // namespace

// The extension is given with its dot. It replaces an existing one or is appended if there is
// none.
std::string with_extension(const std::string& path, std::string_view extension)
{
    return without_extension(path) + std::string(extension);
}

std::string without_extension(const std::string& path)
{
    const auto dot = extension_dot(path);
    return dot == std::string::npos ? path : path.substr(0, dot);
}

// The To field needs an '@' that is not its first character, so "a@b" counts and "@b" does not; a
// post destination is enough by itself. This is a quick test and does not replace
// normalised_list().
bool destinations_complete(std::string_view to, std::string_view post)
{
    const auto at = to.find('@');
    return (at != std::string_view::npos && at > 0) || !post.empty();
}

// Trims the items, drops empty ones and joins the rest with plain commas: " a@x, ,b@y " becomes
// "a@x,b@y". An empty field gives an empty string, whereas no value means an address was refused.
// The refused pointer may be null.
std::optional<std::string> normalised_list(std::string_view field, std::string* refused)
{
    std::string out;
    std::size_t start = 0;
    while (start <= field.size()) {
        auto end = field.find(',', start);
        if (end == std::string_view::npos)
            end = field.size();
        const std::string item(text::trim(field.substr(start, end - start)));
        if (!item.empty()) {
            if (!vmesock::acceptable_address(item)) {
                if (refused)
                    *refused = item;
                return std::nullopt;
            }
            if (!out.empty())
                out += ',';
            out += item;
        }
        // At the last item end equals the field's size, so start moves past it and the loop ends.
        start = end + 1;
    }
    return out;
}

std::string part_subject(const std::string& subject, bool numbered, int part, int count)
{
    if (!numbered)
        return subject;
    return subject + " (" + std::to_string(part) + "/" + std::to_string(count) + ")";
}

MailQueueOutcome queue_mail_job(MailSpoolPort& port, const MailDestinations& form)
{
    std::string refused;
    const auto fields = check_fields(form, refused);
    if (!fields)
        return failed(MailQueueResult::BadAddress, refused, 0);

    MailJob job = port.job();
    // A part count below 1 is treated as a single part.
    const int count = job.parts < 1 ? 1 : job.parts;
    std::string data_file = job.path + ".DAT";
    job.subject = part_subject(form.subject, form.auto_number_subject, 1, count);

    std::vector<std::string> part_list;
    const std::string part_list_file = with_extension(data_file, ".PRT");
    if (count > 1) {
        auto lines = port.read_lines(part_list_file);
        // The list holds two lines, subject and path, for the parts after the first, so three
        // parts need at least four lines. With this check the indexing in the loop stays in range.
        if (!lines || lines->size() < static_cast<std::size_t>(2 * (count - 1))) {
            port.delete_file(part_list_file);
            return failed(MailQueueResult::PartListMissing, part_list_file, 0);
        }
        part_list = std::move(*lines);
    }
    // Later exits go through here so that the part list is deleted on success and on failure
    // alike.
    const auto finish = [&](MailQueueOutcome outcome) {
        if (count > 1)
            port.delete_file(part_list_file);
        return outcome;
    };

    // Bit 1 stands for mail and bit 2 for a post, so a job with both gets 3. Cc and Bcc recipients
    // do not affect it.
    const std::uint16_t action = (fields->to.empty() ? 0 : 1) | (fields->post.empty() ? 0 : 2);
    for (int part = 1; part <= count; ++part) {
        if (!port.set_job(job))
            return finish(failed(MailQueueResult::HeaderFailed, data_file, part - 1));
        const std::string rcp_file = with_extension(data_file, ".RCP");
        const std::pair<std::uint16_t, const std::string*> lists[] = {
            { 1, &fields->to }, { 2, &fields->cc }, { 4, &fields->bcc }, { 8, &fields->post }
        };
        for (const auto& [kind, list] : lists)
            if (!list->empty() && !port.save_recipients(kind, rcp_file, *list))
                return finish(failed(MailQueueResult::RecipientsNotSaved, rcp_file, part - 1));
        if (!port.create_header(action, data_file))
            return finish(failed(MailQueueResult::HeaderFailed, data_file, part - 1));
        if (part == count)
            break;
        const std::size_t at = static_cast<std::size_t>(2 * (part - 1));
        job.subject = part_list[at].substr(0, kRecordText);
        data_file = part_list[at + 1].substr(0, kRecordText);
        job.path = without_extension(data_file);
        // Replaces the subject from the list. The number is part + 1 because the job already
        // describes the next part, for example "Report (2/3)".
        if (form.apply_subject_to_all)
            job.subject = part_subject(form.subject, form.auto_number_subject, part + 1, count);
    }
    return finish({ MailQueueResult::Queued, {}, count });
}

// Queues one finished file as a single part with To recipients. Unlike an empty form field, an
// empty recipient list is refused here, with no address in the detail.
MailQueueOutcome spool_mail_request(MailSpoolPort& port, const std::string& data_file, const std::string& subject,
    const std::string& recipients)
{
    std::string refused;
    const auto list = normalised_list(recipients, &refused);
    if (!list || list->empty())
        return failed(MailQueueResult::BadAddress, refused, 0);
    const MailJob job { 0, 1, without_extension(data_file), subject };
    if (!port.set_job(job))
        return failed(MailQueueResult::HeaderFailed, data_file, 0);
    if (!port.save_recipients(1, with_extension(data_file, ".RCP"), *list))
        return failed(MailQueueResult::RecipientsNotSaved, with_extension(data_file, ".RCP"), 0);
    if (!port.create_header(1, data_file))
        return failed(MailQueueResult::HeaderFailed, data_file, 0);
    return { MailQueueResult::Queued, {}, 1 };
}

// Packs the time into eight characters before the extension, with the hour as a letter from A to
// X: 13:05:09.042 gives "N0509042.dat". Names repeat after a day.
std::string spool_name(int hour, int minute, int second, int millisecond)
{
    char name[32];
    std::snprintf(name, sizeof name, "%c%.2d%.2d%.3d.dat", static_cast<char>('A' + hour % 24), minute % 60, second % 60,
        millisecond % 1000);
    return name;
}

// A queued outcome gives an empty text. A bad address has a sentence of its own, while the other
// failures share the opening words.
std::string mail_queue_failure_text(const MailQueueOutcome& outcome)
{
    std::string text = "ERROR VMD1639: E-Mail/Post files could not be queued: ";
    switch (outcome.result) {
    case MailQueueResult::Queued:
        return {};
    case MailQueueResult::BadAddress:
        return "ERROR VMD1639: \"" + outcome.detail
            + "\" cannot be used as an address (no blanks, control characters, \"<\" or \">\").";
    case MailQueueResult::PartListMissing:
        text += "the part list " + outcome.detail + " cannot be read.";
        break;
    case MailQueueResult::RecipientsNotSaved:
        text += "the recipients could not be written to " + outcome.detail + ".";
        break;
    case MailQueueResult::HeaderFailed:
        text += "the message header of " + outcome.detail + " could not be written.";
        break;
    }
    return text;
}

} // namespace velmora
