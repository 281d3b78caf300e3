// One decoder pass over one input: the input identity and its block store,
// the dump move, the output file with its buffer, the part sequence, the
// repair point and the interrupt handling that every decoder shares.
#pragma once

#include <decode/decode_engine.h>
#include <decode/input_block_store.h>
#include <decode/part_sequence.h>
#include <decode/signature_table.h>
#include <decode/text_reader.h>

#include <file_port/hand_off.h>

#include <algorithm>
#include <array>
#include <memory>
#include <span>
#include <string>

namespace vme::decode {

enum class InputKind { File, Clipboard, Buffer };

inline constexpr std::size_t kOutputBufferSize = 16384;
inline constexpr std::size_t kOutputFlushMark = 16128;
// Flushed output gathers behind the buffer and goes to the file in writes of
// at least this many bytes, whole 4 KB pages but for the last: the file
// system takes large page-aligned writes far faster than 16 KB pieces.
inline constexpr std::size_t kOutputWriteSize = 262144;

class DecodeSession {
public:
    DecodeSession(DecodeEngine& engine, CodeType code_type, InputKind kind, std::string input_path, bool dump);
    ~DecodeSession();

    DecodeEngine& engine() { return m_engine; }
    DecodeHost& host() { return m_engine.m_host; }
    DecodeFiles& files() { return m_engine.m_host.files(); }
    const DecodeJobSettings& settings() const { return m_engine.m_settings; }
    InputBlockStore& input() { return m_store; }
    CodeType code_type() const { return m_code_type; }
    InputKind kind() const { return m_kind; }
    // The job asked for Auto-1 or Auto-2 (each pass runs as its own type).
    bool auto_mode() const { return m_engine.m_job_code_type == code_number(CodeType::Auto1) || m_engine.m_job_code_type == code_number(CodeType::Auto2); }

    // Messages: the sound always, the box when the level allows it, the
    // report line when asked.
    int tell(const UserMessage& message, bool also_report);
    int tell_and_report(const UserMessage& message) { return tell(message, true); }
    void report(std::string_view text, bool new_line = true);
    void record(int code) { m_engine.m_result.record(code); }
    void post_update() { m_engine.m_host.post_engine_update(); }

    // ---- input
    bool open_input();
    void free_input();
    bool input_ready() const { return m_input_ready; }
    void set_input_ready(bool value) { m_input_ready = value; }
    const std::string& input_path() const { return m_input_path; }
    const std::string& bare_name() const { return m_bare_name; }
    const std::string& extension() const { return m_extension; }
    const std::string& display_name() const { return m_display_name; }
    int file_percent() const;
    // One block of the owner's data buffer, waited for while pumping.
    std::size_t read_owner_block(unsigned char* dest);
    FileType detect_file_type();

    // ---- output
    std::string& header_name() { return m_header_name; }
    void set_attributes(int attributes) { m_attributes = attributes; }
    // False when the name was declined (the file is then abandoned).
    bool decide_output_name(int mode);
    // While a repair runs: false when the header name is not the repaired
    // file's and the user lets the script end.
    bool accept_repair_name();
    bool repairing() const { return m_engine.m_repairing; }
    bool open_output();
    bool output_open() const { return m_output != nullptr; }
    bool flush_output(bool show_error);
    // A write to the output failed: the file cannot go on.
    bool write_failed() const { return m_write_failed; }
    bool buffer_needs_flush() const { return m_fill >= kOutputFlushMark; }
    void put_byte(unsigned char byte) { m_buffer[m_fill++] = byte; }
    // The free part of the output buffer, for decoders that write a run of
    // bytes at once and then keep them with commit_output.
    std::span<unsigned char> output_room() { return { m_buffer + m_fill, kOutputBufferSize - m_fill }; }
    void commit_output(std::size_t count) { m_fill += std::min(count, kOutputBufferSize - m_fill); }
    std::size_t fill() const { return m_fill; }
    void set_fill(std::size_t fill) { m_fill = fill; }
    void set_complete() { m_complete = true; }
    bool all_files_ok() const { return m_all_files_ok; }
    void set_all_files_ok(bool value) { m_all_files_ok = value; }

    void mark_repair_point();
    void report_bad_line(InputPosition position, bool with_clipboard);
    void close_abort();
    void close_file();

    // ---- part sequence
    const PartName& part() const { return m_part; }
    void set_part(PartName part) { m_part = std::move(part); }
    void set_include_name(std::string name) { m_include_name = std::move(name); }
    const std::string& include_name() const { return m_include_name; }
    bool next_input_file();

    // ---- interrupts and the end of a run
    void stop_file();
    void quit_job();
    void summary();

private:
    bool load_blocks();
    bool load_window_zero(std::uint64_t size);
    void report_size_and_type(std::uint64_t size);
    bool prepare_dump(std::uint64_t input_size);
    void finish_dump(bool complete);
    bool append_to_dump(const unsigned char* data, std::size_t count, std::uint64_t offset);
    void abort_input_failure();
    std::string choose_directory();
    enum class ExistingChoice { Create, TryName, Skip, Abandon };
    ExistingChoice decide_existing(std::string& name);
    bool name_dialog_loop(std::string& name, int mode, bool after_refusal);
    void set_input_identity();
    void close_output_file(bool show_error);
    bool write_staged(bool all, bool show_error);
    void wait_for_writes();
    void write_failed(bool show_error);
    void restart_output();
    void write_repair_script();
    bool is_an_input(const std::string& path);

    DecodeEngine& m_engine;
    CodeType m_code_type;
    InputKind m_kind;
    std::string m_input_path;
    std::string m_input_dir;
    std::string m_bare_name;
    std::string m_extension;
    std::string m_display_name;
    std::uint64_t m_input_size { 0 };
    bool m_dump_requested;
    bool m_input_ready { false };
    bool m_all_files_ok { true };

    std::unique_ptr<BlockSource> m_source;
    InputBlockStore m_store;

    bool m_dump_active { false };
    std::string m_dump_path;
    std::string m_dump_target;
    std::unique_ptr<OutputFile> m_dump_file;

    std::string m_header_name { "Searching..." };
    std::string m_output_dir;
    std::string m_output_path;
    std::unique_ptr<OutputFile> m_output;
    // The flushed bytes not yet written (m_staged of them) and the buffer
    // right behind them, so that a flush moves no byte.
    std::unique_ptr<unsigned char[]> m_staging;
    std::size_t m_staged { 0 };
    unsigned char* m_buffer { nullptr };
    std::size_t m_fill { 0 };
    bool m_complete { false };
    bool m_write_failed { false };
    // The output was stopped before its end (a stop, a quit, a failed
    // write): it never takes its name.
    bool m_output_cut { false };
    // Every file this run read from, never written over.
    std::vector<FileIdentity> m_inputs;
    int m_attributes { kAttrArchive };
    bool m_repair_marked { false };
    std::uint64_t m_repair_offset { 0 };

    PartName m_part;
    std::string m_include_name;

    // An output that takes writes from a helper thread gets its whole pages
    // written there while the decoder fills the other staging block; the
    // write's result counts at the next write or close. Last, so that a
    // write still going ends before the file and the bytes go.
    std::unique_ptr<unsigned char[]> m_spare_staging;
    bool m_writing { false };
    bool m_background_written { true };
    HandOff m_writer;
};

} // namespace vme::decode
