// One run of the file sorter over its input list: which inputs are read,
// the parts found in them written to part files of their own, strip mode,
// and the names and result lists the run hands back. Everything outside
// (files, messages, the question to the user) goes through SortPort.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sorter {

// Files above this size are not scanned (2,000 blocks of 8,192 bytes).
inline constexpr std::size_t kMaxInputSize = 16'384'000;
inline constexpr std::size_t kOutputBufferSize = 16'384;

struct JobItem {
    std::string path;
    std::uint32_t value { 0 }; // low word code type, high word kind
};

struct SortSettings {
    bool filter_html { false };
    bool strip { false };
    int flush_chars { 0 };
    bool use_headers { false };
    std::string header_begin { "Subject" };
    std::string header_end { "END" };
    bool force_ext_sort { false };
    std::string temp_directory;               // with a trailing backslash
    std::vector<std::string> decode_extensions; // with their dots
};

// The built-in decode extensions, in their order.
std::vector<std::string> builtin_decode_extensions();

enum class Box {
    Hand,        // a fault that ends the run
    Exclamation, // a file skipped or not written
};

// The user's answer to a header line without a usable name or part.
struct SortAnswer {
    enum class Kind {
        NameAndPart,
        Ignore, // ignore lines that start like this one, for `part` characters
    };
    Kind kind { Kind::NameAndPart };
    std::string name;
    std::string part;
};

class SortPort {
public:
    virtual ~SortPort() = default;

    enum class ReadFailure {
        None,
        CannotOpen,
        TooLarge,
        ReadFault,
    };
    struct ReadResult {
        ReadFailure failure { ReadFailure::None };
        std::string data;
    };
    // The whole file; TooLarge above `max` bytes.
    virtual ReadResult read_file(const std::string& path, std::size_t max) = 0;

    // One output file at a time: created (or replaced), written, closed.
    virtual bool create(const std::string& path) = 0;
    virtual bool write(std::string_view bytes) = 0;
    virtual bool close() = 0; // false when the close found the disk full
    virtual void remove(const std::string& path) = 0;
    // The names of the files in a directory.
    virtual std::vector<std::string> files_in(const std::string& directory) = 0;

    virtual void tell(const std::string& text, Box box) = 0;
    virtual std::optional<SortAnswer> ask(const std::string& line) = 0;
    // Between blocks of a large input: lets the rest of the desktop run.
    virtual void pump() = 0;
};

struct RunState;

class SortRun {
public:
    SortRun(SortSettings settings, SortPort& port, std::vector<JobItem> inputs);
    ~SortRun();

    // Processes every input in order; false when a read fault ended the run.
    bool run();

    const std::vector<JobItem>& result() const;
    const std::vector<std::string>& names() const;

private:
    std::unique_ptr<RunState> m_state;
};

} // namespace sorter
