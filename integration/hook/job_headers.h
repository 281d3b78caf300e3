// The header files and queue record of a spool job, written by
// CREATEEPHEADER from the engine's job record, the job's recipients and
// the sender settings of the settings file.
#pragma once

#include <cstdint>
#include <string>

namespace spool {

// The settings read from [E-Mail/Post] of the settings file.
struct SenderSettings {
    std::string return_address;
    std::string time_zone;
    std::string your_name;
    std::string organization;
    std::string reply_to;
};
SenderSettings read_sender_settings(const std::string& ini_path);

// Writes the header file(s) of the job of `data_file` and, when missing,
// its queue record: headers first, the queue record last, each under a
// temporary name renamed into place. A failure deletes what the call wrote
// and then the directory's jobs without header.
bool create_job_headers(std::uint16_t action, const std::string& data_file, const std::string& ini_path);

} // namespace spool
