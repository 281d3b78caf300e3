/*
 * Turns the engine's packed job results into an ExitStatus and merges the statuses of several jobs
 * into one. A result holds an error code in its low word and a warning in its high word. Stop
 * codes are tested before other errors, and some jobs with no error code still count as failed
 * because of their summary text.
 */
#include <velmora/exit_status.h>

namespace velmora {

namespace {

// JobResult low words of a job that was stopped: encode stopped, decode
// file stopped, decode job quit.
constexpr std::uint16_t kEncodeStopped = 909;
constexpr std::uint16_t kDecodeFileStopped = 426;
constexpr std::uint16_t kDecodeJobQuit = 427;

// Sets the order of seriousness apart from the enum's own values, so a new status needs a rank
// here. A value outside the enum ranks with JobFailed.
int rank(ExitStatus status)
{
    switch (status) {
    case ExitStatus::Success: return 0;
    case ExitStatus::NothingProcessed: return 1;
    case ExitStatus::NoEncodedData: return 2;
    case ExitStatus::UnusableCommandLine: return 3;
    case ExitStatus::JobFailed: return 4;
    case ExitStatus::Unknown: return 5;
    case ExitStatus::Stopped: return 6;
    }
    return 4;
}

// Going through unsigned keeps a negative result from smearing its sign into the warning word. For
// 0x000101AA the error is 426 and the warning is 1.
std::uint16_t error_of(std::int32_t result) { return static_cast<std::uint16_t>(static_cast<std::uint32_t>(result) & 0xFFFF); }
std::uint16_t warning_of(std::int32_t result) { return static_cast<std::uint16_t>(static_cast<std::uint32_t>(result) >> 16); }

} // namespace

// On equal rank the first argument is kept.
ExitStatus more_serious(ExitStatus a, ExitStatus b) { return rank(b) > rank(a) ? b : a; }

ExitStatus encode_status(std::int32_t result, const std::string& done_text)
{
    const auto error = error_of(result);
    if (error == kEncodeStopped)
        return ExitStatus::Stopped;
    // The text must match exactly. The warning word plays no part in an encode result.
    return error != 0 || done_text == "File encode unsuccessful..." ? ExitStatus::JobFailed : ExitStatus::Success;
}

ExitStatus decode_status(std::int32_t result, const std::string& output_name, const std::string& done_text)
{
    const auto error = error_of(result);
    // Has to come before the general error test, since the stop codes are non-zero too.
    if (error == kDecodeFileStopped || error == kDecodeJobQuit)
        return ExitStatus::Stopped;
    if (error != 0)
        return ExitStatus::JobFailed;
    // Tested ahead of the warning, so a job with a warning but no output name counts as
    // NoEncodedData, not as failed.
    if (output_name.empty())
        return ExitStatus::NoEncodedData;
    // A decode warning, or the engine's own summary, says the bytes may not
    // be the original ones.
    if (warning_of(result) != 0 || done_text == "File(s) may not have decoded correctly!")
        return ExitStatus::JobFailed;
    return ExitStatus::Success;
}

const char* describe(ExitStatus status)
{
    switch (status) {
    case ExitStatus::Success: return "every job succeeded";
    case ExitStatus::JobFailed: return "a job failed";
    case ExitStatus::UnusableCommandLine: return "the command line could not be used";
    case ExitStatus::NothingProcessed: return "no files were processed";
    case ExitStatus::NoEncodedData: return "an input held no encoded data";
    case ExitStatus::Stopped: return "the run was stopped";
    case ExitStatus::Unknown: return "the status of the batch is not known";
    }
    return "a job failed";
}

} // namespace velmora
