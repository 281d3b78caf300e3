// The exit status of the velmora command: what a run of batches came to.
#pragma once

#include <cstdint>
#include <string>

namespace velmora {

// The statuses. A run ends with the most serious one its batches came to:
// Stopped, then Unknown, JobFailed, UnusableCommandLine, NoEncodedData,
// NothingProcessed, Success.
enum class ExitStatus : int {
    Success = 0,             // every job of the run succeeded
    NothingProcessed = 3,    // no file was processed ("No Files Processed!")
    NoEncodedData = 4,       // a decoded input held no encoded data
    UnusableCommandLine = 2, // a settings directory, list file or option that cannot be used
    JobFailed = 1,           // a job ended with an error (or a decode with a warning), or an input was refused
    Stopped = 5,             // Quit, SIGINT or SIGTERM stopped the run
    Unknown = 6,             // a second start could not learn its batch's status
};

// The status as a number for the shell.
inline int exit_code(ExitStatus status) { return static_cast<int>(status); }

// The more serious of two statuses.
ExitStatus more_serious(ExitStatus a, ExitStatus b);

// What one engine job came to, from its JobResult and the engine's summary
// of it (and, for a decode, the name of the file it wrote: none means the
// input held no encoded data). A job can end unsuccessful without an error
// number (an output that exists is not overwritten): its summary says so.
ExitStatus encode_status(std::int32_t job_result, const std::string& done_text);
ExitStatus decode_status(std::int32_t job_result, const std::string& output_name, const std::string& done_text);

// A few words for the terminal ("a job failed").
const char* describe(ExitStatus status);

// Accumulates the statuses of a run.
class RunStatus {
public:
    void note(ExitStatus status) { m_status = more_serious(m_status, status); }
    ExitStatus status() const { return m_status; }

private:
    ExitStatus m_status { ExitStatus::Success };
};

} // namespace velmora
