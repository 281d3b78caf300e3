/*
 * Gives a file a place in the mail spool directory, queues it there as a job and starts the
 * daemon. CopyToSpool takes its name from MakeSpoolName, and SpoolMailRequest expects a data file
 * that already lies in the spool. A step that fails removes what it would leave behind.
 */
#include "mail_request_queue.h"

#include "email_post_form.h"

#include <common/utility.h>
#include <win/dos.h>
#include <win/ticks.h>
#include <win/user.h>

#include <chrono>
#include <thread>

namespace velmora {

std::string MakeSpoolName(const std::string& spool_directory)
{
    // The spool directory and any directory above it that is missing.
    for (std::size_t at = spool_directory.find('\\', 3); at != std::string::npos; at = spool_directory.find('\\', at + 1)) {
        const std::string level = spool_directory.substr(0, at);
        if (!DirectoryExists(level))
            MkDir(level);
    }
    // MkDir results are not looked at above; this one test catches a failure at any level.
    if (!DirectoryExists(spool_directory))
        return {};
    for (;;) {
        const auto now = kernel::local_date_time();
        std::string name = spool_name(now.hour, now.minute, now.second, now.millisecond);
        if (!FileExists(spool_directory + name))
            return name;
        // The next millisecond gives the next name.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

std::string CopyToSpool(const std::string& spool_directory, const std::string& source)
{
    const std::string name = MakeSpoolName(spool_directory);
    if (name.empty())
        return {};
    const std::string target = spool_directory + name;
    if (common::CopyFileBlocks(source, target))
        return target;
    DeleteFile(target.c_str());
    return {};
}

MailQueueOutcome SpoolMailRequest(MainCore& core, const std::string& data_file, const std::string& subject,
    const std::string& recipients)
{
    LibraryMailSpool spool(core.services(), core.settings().path());
    MailQueueOutcome outcome = spool_mail_request(spool, data_file, subject, recipients);
    // The list includes .DAT, so the spooled data file goes together with the job's other files.
    if (outcome.result != MailQueueResult::Queued)
        for (const char* extension : { ".MQD", ".RCP", ".EHF", ".DAT" })
            core.services().delete_file(with_extension(data_file, extension));
    return outcome;
}

bool StartMailDaemon(MainCore& core, HWND owner)
{
    if (core.services().start_mail_daemon(core.settings().path()))
        return true;
    tell_user(core.engine(), owner, "ERROR VMD2200: Problem executing Auto E-Mail/Post Module...see the HELP file.", "Velmora",
        MB_ICONEXCLAMATION, 7, 0, 2);
    core.services().clean_spool_directory(core.spool_directory());
    return false;
}

} // namespace velmora
