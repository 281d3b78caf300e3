/*
 * Takes the inputs of a run in order and builds the list that is handed back. An input that needs
 * no decoding, cannot be opened, is too large or is empty goes into the result unchanged; the
 * others are read into memory and given to a FileScan, which strips or splits them. RunState
 * carries the names, the result and the cleared indexes from one input to the next, so parts of
 * one file spread over several inputs share an index. The result is read after run() has returned
 * true.
 */
#include "file_scan.h"
#include "run_state.h"

#include <sorter/part_rules.h>

#include <text/ascii.h>

#include <algorithm>

namespace sorter {

// Used when the settings name no extensions. Each is written with its dot, the form extension_of
// returns.
std::vector<std::string> builtin_decode_extensions()
{
    return { ".UUE", ".UU", ".UAA", ".XXE", ".XX", ".USR", ".B64", ".MME", ".MM", ".HQX", ".HEX", ".B2A", ".BOO", ".MSG", ".001", ".01",
        ".1" };
}

// The index becomes part of the part file names, so a name must keep it for the whole run; entries
// are appended and never moved.
int RunState::index_of(const std::string& name)
{
    const auto it = std::find_if(names.begin(), names.end(), [&](const std::string& n) { return text::same_text(n, name); });
    if (it != names.end())
        return static_cast<int>(it - names.begin()) + 1;
    names.push_back(name);
    return static_cast<int>(names.size());
}

bool RunState::is_input(const std::string& path) const
{
    return std::any_of(inputs.begin(), inputs.end(), [&](const JobItem& item) { return text::same_text(item.path, path); });
}

// Keeps a first part that is written twice from being listed twice.
bool RunState::in_result(const std::string& path) const
{
    return std::any_of(result.begin(), result.end(), [&](const JobItem& item) { return text::same_text(item.path, path); });
}

void RunState::add_result(const std::string& path, std::uint32_t value)
{
    result.push_back({ path, value });
}

void RunState::clear_earlier_parts(int index, const std::string& extension)
{
    // Done once for an index. A second pass would delete the parts this run has already written
    // for it.
    if (std::find(cleared_indexes.begin(), cleared_indexes.end(), index) != cleared_indexes.end())
        return;
    cleared_indexes.push_back(index);
    const std::string& directory = settings.temp_directory;
    // An input of the run can look like an old part file, so inputs are spared.
    for (const auto& name : port.files_in(directory))
        if (is_part_file_of(name, index, extension, settings.force_ext_sort) && !is_input(directory + name))
            port.remove(directory + name);
}

std::string RunState::stripped_file_name(const std::string& input)
{
    const std::string name = file_name_of(input);
    const std::string extension = extension_of(name);
    const std::string base = name.substr(0, name.size() - extension.size());
    const auto taken = [&](const std::string& path) {
        return is_input(path)
            || std::any_of(stripped.begin(), stripped.end(), [&](const std::string& made) { return text::same_text(made, path); });
    };
    // The first free name wins: a second "a.uue" becomes "a~1.uue", a third "a~2.uue". The choice
    // is recorded at once so that a later input cannot get it too.
    std::string path = settings.temp_directory + name;
    for (int n = 1; taken(path); ++n)
        path = settings.temp_directory + base + "~" + std::to_string(n) + extension;
    stripped.push_back(path);
    return path;
}

// The port is held by reference and must outlive the run.
SortRun::SortRun(SortSettings settings, SortPort& port, std::vector<JobItem> inputs)
    : m_state(std::make_unique<RunState>(RunState { std::move(settings), port, std::move(inputs) }))
{
    // The parameter has been moved from, so the defaults go into the stored settings. The header
    // rules call front() on both header texts, which therefore must not be empty.
    SortSettings& s = m_state->settings;
    if (s.header_begin.empty())
        s.header_begin = "Subject";
    if (s.header_end.empty())
        s.header_end = "END";
    if (s.decode_extensions.empty())
        s.decode_extensions = builtin_decode_extensions();
}

// Defined here, where RunState is a complete type, as deleting it through its unique_ptr requires.
SortRun::~SortRun() = default;

const std::vector<JobItem>& SortRun::result() const { return m_state->result; }
const std::vector<std::string>& SortRun::names() const { return m_state->names; }

namespace {

    constexpr std::uint16_t kDecodeKind = 1;

    bool is_scanned(const RunState& run, const JobItem& item)
    {
        // The upper 16 bits of an item's value hold its kind: 0x00010005 has kind 1 and is scanned
        // whatever its extension.
        if ((item.value >> 16) == kDecodeKind)
            return true;
        const std::string extension = extension_of(item.path);
        return std::any_of(run.settings.decode_extensions.begin(), run.settings.decode_extensions.end(),
            [&](const std::string& e) { return text::same_text(e, extension); });
    }

    // The file takes a place in names without a search for an equal one. After one such file, the
    // first new name found in a scan gets index 2.
    void pass_through(RunState& run, const JobItem& item)
    {
        run.names.push_back(file_name_of(item.path));
        run.result.push_back(item);
    }

} // namespace

// Returns false on a read fault, which ends the run at once; other read failures affect just their
// own input.
bool SortRun::run()
{
    RunState& run = *m_state;
    for (run.current_input = 0; run.current_input < run.inputs.size(); ++run.current_input) {
        // FileScan keeps a reference to this copy, so it must live until the scan of this input is
        // over.
        const JobItem item = run.inputs[run.current_input];
        // Such an entry stands for no file and is left out of the result.
        if (text::same_text(item.path, "no_file_found"))
            continue;
        if (!is_scanned(run, item)) {
            pass_through(run, item);
            continue;
        }
        SortPort::ReadResult read = run.port.read_file(item.path, kMaxInputSize);
        switch (read.failure) {
        case SortPort::ReadFailure::CannotOpen:
            run.port.tell("ERROR TDL0008: Skipping file: \"" + item.path + "\"", Box::Exclamation);
            pass_through(run, item);
            // This continue leaves the switch and moves the for loop to the next input.
            continue;
        case SortPort::ReadFailure::TooLarge:
            run.port.tell("ERROR TDL0009: Skipping file: \"" + item.path + "\" (max file size = 16MB)", Box::Exclamation);
            pass_through(run, item);
            continue;
        case SortPort::ReadFailure::ReadFault:
            run.port.tell("ERROR TDL0001: Tandrel File Read/Memory Allocation Fault.", Box::Hand);
            return false;
        case SortPort::ReadFailure::None:
            break;
        }
        if (read.data.empty()) {
            pass_through(run, item);
            continue;
        }
        FileScan file(run, item, std::move(read.data));
        // Strip mode replaces the scan: the copy goes into the result and no parts are looked for.
        if (run.settings.strip) {
            // A copy that cannot be made leaves the input as it came.
            if (!file.strip())
                pass_through(run, item);
            continue;
        }
        // Without a header the input itself is handed back. Once one was found, the first part
        // stands in the result in its place.
        if (!file.scan())
            pass_through(run, item);
    }
    return true;
}

} // namespace sorter
