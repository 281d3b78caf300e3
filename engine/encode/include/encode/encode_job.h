// The encode job: VMEENCODEFILE's frame around the encoders (input check,
// 16 KB input blocks or the swap window, output parts with their names,
// directories and overwrite rules, the output buffer and its sinks, stop,
// abort and the job summary).
#pragma once

#include "encode/email_post_data.h"
#include "encode/encode_host.h"
#include "encode/input_blocks.h"
#include "encode/layout.h"
#include "encode/output_buffer.h"
#include "encode/part_plan.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vme::encode {

inline constexpr std::string_view uu_table = " !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`";
inline constexpr std::string_view xx_table = "+-0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz+";

// The settings one encode job reads (the engine's setters fill them).
struct JobSettings {
    std::string extension { "Default" };
    std::string set_directory;             // with its trailing backslash
    bool headers { true };
    std::int16_t header_type { 0 };         // 0 section line, 1 MIME
    bool single_file { true };
    bool all_in_one { false };
    std::string all_in_one_name { "allfiles.uue" };
    bool line_checksum { false };
    bool file_checksum { true };
    bool name_first { false };
    std::uint32_t bytes_per_file { 60000 };
    bool include_table { false };
    bool embl { false };
    std::int16_t code_type { 0 };
    std::int16_t file_type { 0 };
    std::int16_t dir_option { 0 };
    bool custom_mode { false };
    std::string mode_value { "644" };
    bool descriptive_name { false };
    bool description { false };
    bool number_by_extension { false };
    bool email_mode { false };
    std::string spool_directory;            // with its trailing backslash
    bool custom_line { false };
    std::uint16_t line_length { 60 };
    std::string user_table { std::string(xx_table) }; // 64 characters and the pad
    bool auto_overwrite { false };
    std::int16_t interact_level { 0 };
    bool dos_attributes { false };
    bool icon_window { false };
    bool swapping { false };
    std::uint32_t swap_window { 256000 };
    bool data_buffer_mode { false };
    // A repair encodes the input from an offset on.
    bool repairing { false };
    std::uint64_t repair_offset { 0 };
};

// The engine-wide state of encoding, kept between jobs.
struct EncodeState {
    bool encoding { false };
    bool stop { false };
    bool aborted { false };
    bool all_in_one_start { true };   // VMESETENCAOFLAG: the next encode starts a new all-in-one output
    std::string all_in_one_spool_name; // the spool name of an all-in-one e-mail output
    std::string partial_id;
    std::string boundary;
    std::string internal_name;
    EMailPostData email_record;

    std::uint32_t result { 0 };
    std::string done_text { "Process not completed..." };
    std::string update_title { "Velmora" };
    std::string input_path;            // what VMEGETINPUTFILEDATA shows
    std::string output_name;           // what VMEGETOUTPUTFILEDATA shows
    std::string output_directory;      // lower case, with its backslash; kept for a continued all-in-one output
    ProgressState progress;            // what VMEGETPERCENTDATA reads
    bool use_caller_percent { false };
    std::uint16_t caller_percent { 0 };
    std::uint32_t clipboard_bytes { 0 };

    void set_last_error(int code);
};

// VMEGETPERCENTDATA over the state.
std::uint16_t VMEGETPERCENTDATA(const EncodeState& state);

class EncodeJob;
// An encoder of one code type, running inside the job's frame.
using Encoder = std::function<void(EncodeJob&)>;

// VMEENCODEFILE: encodes input_file with the settings; the JobResult.
// `encoders` supply the encoder of each code type (without one the job fails with 908).
std::uint32_t encode_file(JobSettings settings, EncodeState& state, EncodeHost& host, bool to_clipboard,
    const std::string& input_file, const std::vector<std::pair<int, Encoder>>& encoders = {});

// The frame's services for the encoders.
class EncodeJob {
public:
    EncodeJob(JobSettings& settings, EncodeState& state, EncodeHost& host, bool to_clipboard);
    ~EncodeJob();

    JobSettings& settings() { return m_settings; }
    EncodeState& state() { return m_state; }
    EncodeHost& host() { return m_host; }
    OutputBuffer& out() { return m_out; }
    InputBlocks* input() { return m_input.get(); }
    bool aborted() const { return m_state.aborted; }
    bool to_clipboard() const { return m_to_clipboard; }

    // Messages nn00..nn05 of one encoder family (10 for UU: VME1000 ...).
    struct Family {
        int number { 10 };
    };
    // Opens and checks the input, writes the report head, plans the parts
    // and loads the input. `plan` gets the input size and returns the plan
    // and the estimated encoded size.
    using Planner = std::function<std::pair<PartPlan, std::uint64_t>(std::uint64_t size)>;
    bool input_check(Family family, const Planner& planner, bool attribute_tag_allowed);
    // Asked before input_check: the loaded input keeps its BSD sum
    // (InputBlocks::bsd_sum), worked out beside the encoding.
    void sum_input(bool on) { m_sum_input = on; }

    std::uint64_t input_size() const { return m_input_size; }
    const PartPlan& plan() const { return m_plan; }
    std::uint32_t total_parts() const { return m_plan.parts; }
    const std::string& attribute_tag() const { return m_attribute_tag; }
    const std::string& input_name() const { return m_state.input_path; }
    std::uint32_t part() const { return m_part; }
    void set_part(std::uint32_t part) { m_part = part; }
    const std::string& input_directory() const { return m_input_dir; }
    void set_input_directory(std::string dir) { m_input_dir = std::move(dir); }

    // Takes n bytes of the current block; at a block change pumps messages
    // and updates the progress. A stop request interrupts the job (its
    // interrupt text is the done text); a fault aborts it.
    enum class Taken { Going, Interrupted, Failed };
    Taken take(std::uint32_t n);

    bool OpenEncodeOutput(bool skip_name_prompt);
    void PutOutputLine(std::string_view text, bool to_report = false);
    // Header lines through the output; those marked also into the report.
    void write_header_lines(const HeaderLines& lines);
    bool FlushEncodeOutput();
    // Closes the current part's output (file or clipboard hand-over).
    bool close_part(bool last);
    void AbortEncodeCleanup();
    void InterruptEncode();
    void EncodeSummary();
    void UpdateProgressText(const std::string& name);
    // Message of the job (TellUserAndReport), its number recorded.
    void fail(int number, Message message);

    // The MIME headers of the current part; false when the job aborted.
    bool WriteMimeHeaders(std::uint32_t part, std::uint32_t total);
    // The input's first bytes (at most 50), from which a content type is guessed.
    std::span<const std::uint8_t> content_type_sample() const;
    // The descriptive text form; false when it was cancelled.
    bool RunDescTextDialog(bool mime_mode);
    bool multipart_open() const { return m_multipart_open; }
    void set_multipart_open(bool open) { m_multipart_open = open; }

    void free_input();

private:
    void choose_output_directory(const std::string& name);
    void MakeEmailPostSubject(const std::string& path, std::uint32_t part, std::uint32_t total);
    bool open_output_file(const std::string& path, bool continuing);
    void write_wrapped_text(const std::vector<std::string>& lines);

    JobSettings& m_settings;
    EncodeState& m_state;
    EncodeHost& m_host;
    bool m_to_clipboard { false };
    OutputBuffer m_out;
    std::unique_ptr<InputFile> m_input_file;
    std::unique_ptr<InputBlocks> m_input;
    std::unique_ptr<OutputFile> m_output_file;
    std::unique_ptr<OutputSink> m_special_sink;
    std::uint64_t m_input_size { 0 };
    std::uint64_t m_estimate { 0 }; // the encoded size of all parts, as planned
    PartPlan m_plan {};
    std::string m_attribute_tag;
    std::string m_input_dir;
    std::string m_output_path;
    bool m_multipart_open { false };
    bool m_first_of_all_in_one { false };
    bool m_continues_all_in_one { false };
    // An all-in-one output continued by this job: its size and tail before it.
    std::optional<std::uint64_t> m_continued_size;
    std::string m_removed_tail;
    std::uint32_t m_part { 1 };
    std::uint32_t m_clipboard_size { 32768 };
    bool m_sum_input { false };
};

} // namespace vme::encode
