// The mail request queue: a single text file queued as one e-mail without
// the destinations form (MakeSpoolName, CopyToSpool, SpoolMailRequest,
// StartMailDaemon), over the engine and the spool libraries.
#pragma once

#include <velmora/main_core.h>
#include <velmora/mail_destinations.h>

#include <win/types.h>

#include <string>

namespace velmora {

// A spool name ("K4503017.dat") that no file of the spool directory has,
// the directory made when it is missing; empty when it cannot be made.
std::string MakeSpoolName(const std::string& spool_directory);

// A copy of `source` in the spool directory under a new name; empty when
// the copy failed (nothing of it is left behind).
std::string CopyToSpool(const std::string& spool_directory, const std::string& source);

// Queues `data_file` (in the spool directory) as one e-mail to the
// comma-separated recipients, each step checked; a job that could not be
// queued whole is removed.
MailQueueOutcome SpoolMailRequest(MainCore& core, const std::string& data_file, const std::string& subject,
    const std::string& recipients);

// Starts or wakes the daemon; on failure tells the user (over `owner`) and
// clears the spool directory.
bool StartMailDaemon(MainCore& core, HWND owner);

} // namespace velmora
