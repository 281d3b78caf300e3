// The decode input: opening it, loading its blocks or swapping windows,
// the dump move into the temporary directory, and file-type detection.
#include <text/ascii.h>
#include <decode/decode_texts.h>
#include <decode/decode_session.h>

#include <decode/dos_names.h>

#include <algorithm>
#include <cstring>

namespace vme::decode {

namespace {

    // A file read block by block; with a dump file attached, every block is
    // also written there at its own offset (windows overlap, so the same
    // bytes may be written twice to the same place).
    class FileBlockSource final : public BlockSource {
    public:
        FileBlockSource(std::unique_ptr<InputFile> file, std::function<bool(const unsigned char*, std::size_t, std::uint64_t)> dump)
            : m_file(std::move(file))
            , m_dump(std::move(dump))
        {
        }
        std::optional<std::size_t> read_block(unsigned char* dest) override
        {
            std::optional<std::size_t> count = m_file->read(dest, kInputBlockSize);
            if (count && *count > 0) {
                // The dump gets the offset of the block's first byte, so m_offset may only move on
                // after the call.
                if (m_dump)
                    m_dump(dest, *count, m_offset);
                m_offset += *count;
            }
            return count;
        }
        bool seek(std::uint64_t offset) override
        {
            // m_offset changes only when the seek worked; otherwise later blocks would land in the
            // wrong place in the dump.
            if (!m_file->seek(offset))
                return false;
            m_offset = offset;
            return true;
        }
        bool reads_stretches() const override { return true; }
        std::optional<std::size_t> read_stretch(unsigned char* dest, std::size_t max) override
        {
            std::optional<std::size_t> count = m_file->read(dest, max);
            if (count && *count > 0) {
                *count = std::min(*count, max);
                // Stretches go to the dump just like blocks, so the copy has no gaps whichever way
                // the store reads.
                if (m_dump)
                    m_dump(dest, *count, m_offset);
                m_offset += *count;
            }
            return count;
        }
        // Not while every block read also goes to the dump.
        bool reads_in_background() const override { return !m_dump && m_file->reads_in_background(); }
        // Called by finish_dump; from then on reads leave the dump alone and reading in the
        // background becomes possible again.
        void detach_dump() { m_dump = {}; }

    private:
        std::unique_ptr<InputFile> m_file;
        std::function<bool(const unsigned char*, std::size_t, std::uint64_t)> m_dump;
        std::uint64_t m_offset { 0 };
    };

    // Serves text it owns in blocks, front to back. It cannot seek, which is enough because
    // open_input loads clipboard text completely and swaps windows only for files.
    class TextBlockSource final : public BlockSource {
    public:
        explicit TextBlockSource(std::string text)
            : m_text(std::move(text))
        {
        }
        std::optional<std::size_t> read_block(unsigned char* dest) override
        {
            // m_at never passes the text size, so the subtraction cannot wrap; at the end the
            // count is 0.
            std::size_t count = std::min(kInputBlockSize, m_text.size() - m_at);
            std::memcpy(dest, m_text.data() + m_at, count);
            m_at += count;
            return count;
        }
        bool seek(std::uint64_t) override { return false; }

    private:
        std::string m_text;
        std::size_t m_at { 0 };
    };

    // The owner's data buffer: each block is asked for with a message and
    // waited for, pumping, until it arrives or the job is stopped.
    class OwnerBlockSource final : public BlockSource {
    public:
        explicit OwnerBlockSource(DecodeSession& session)
            : m_session(session)
        {
        }
        std::optional<std::size_t> read_block(unsigned char* dest) override;
        bool seek(std::uint64_t) override { return false; }

    private:
        // A plain reference will do, since the session owns this source through m_source.
        DecodeSession& m_session;
    };

    const char* clipboard_extension(CodeType type)
    {
        // Indexed by code number, so the order must follow the numbers of the formats. Detection
        // modes are caught below, before the lookup.
        static constexpr const char* kExtensions[] = { ".uue", ".xxe", ".usr", ".b64", ".hqx", ".b2a", ".boo" };
        return is_detection_mode(type) ? ".uue" : kExtensions[code_number(type)];
    }

    UserMessage warning(std::string text, int level = kLevelHigh)
    {
        return UserMessage { std::move(text), "Velmora", kMbOk | kMbIconWarning, kMbIconWarning, kSoundWarning, 0, level };
    }

    UserMessage error(std::string text, int level = kLevelHigh, std::string caption = "Velmora")
    {
        return UserMessage { std::move(text), std::move(caption), kMbOk | kMbIconError, kMbIconError, kSoundError, 0, level };
    }

    // Callers here pass kIdNo as the default and take any answer but kIdYes as a refusal, so
    // nothing is overwritten without a clear yes.
    UserMessage question(std::string text, unsigned buttons, int default_answer, int level)
    {
        return UserMessage { std::move(text), "Velmora", buttons | kMbIconQuestion, kMbIconQuestion, kSoundQuestion,
            default_answer, level };
    }

    // Compares the text without regard to case. Two different spellings of one file do not match,
    // which is why prepare_dump also asks is_an_input.
    bool same_path(std::string_view a, std::string_view b) { return text::to_lower(a) == text::to_lower(b); }

} // namespace

std::optional<std::size_t> OwnerBlockSource::read_block(unsigned char* dest)
{
    return m_session.read_owner_block(dest);
}

// Gets one block from the owner, either directly through the host or by posting a message and
// waiting for send_buffer. Returns the bytes put into dest, at most kInputBlockSize, or 0 when the
// job is stopped, at its end or given an empty block.
std::size_t DecodeSession::read_owner_block(unsigned char* dest)
{
    DecodeEngine& engine = m_engine;
    if (engine.m_stop || engine.m_quit || m_store.end_of_input())
        return 0;
    std::size_t count = 0;
    if (host().owns_buffer_protocol()) {
        count = std::min(host().request_buffer_block(dest), kInputBlockSize);
    } else {
        // Cleared before the message is posted: the owner may answer while it is being posted, and
        // clearing afterwards would lose that block and leave the loop waiting.
        engine.m_buffer_delivered = false;
        host().post_decode_buffer_needed(engine.m_buffer_message);
        while (!engine.m_buffer_delivered && !engine.m_stop && !engine.m_quit)
            host().pump_messages();
        // Tested again, because the loop also ends on a Stop or Quit with no block delivered.
        if (engine.m_buffer_delivered) {
            engine.m_buffer_delivered = false;
            count = std::min(engine.m_buffer_count, kInputBlockSize);
            if (count > 0)
                std::memcpy(dest, engine.m_buffer_block.get(), count);
        }
    }
    // A Stop while the owner kept the block ends this input as stopped; a
    // Quit is left to the decoder, which ends the job.
    if (engine.m_stop && !engine.m_quit)
        stop_file();
    return count;
}

// Sets the path, directory and name parts used for messages and for the dump's file names. The
// clipboard and the buffer have no file name, so they get fixed ones and an empty directory.
void DecodeSession::set_input_identity()
{
    switch (m_kind) {
    case InputKind::Clipboard:
        m_input_path = "From Clipboard";
        m_input_dir.clear();
        m_bare_name = "clipbrd";
        m_extension = clipboard_extension(m_code_type);
        break;
    case InputKind::Buffer:
        m_input_path = "Data Buffer";
        m_input_dir.clear();
        m_bare_name = "buffer";
        m_extension = ".dat";
        break;
    case InputKind::File: {
        // Splits after the last backslash or colon, so "a:pic.uue" has the directory "a:". The
        // extension starts at the last dot: "c:\in\pic.tar.uue" gives "c:\in\", "pic.tar" and
        // ".uue". Without a dot the whole name is the bare name and the extension is empty.
        std::size_t slash = m_input_path.find_last_of("\\:");
        std::size_t name_at = slash == std::string::npos ? 0 : slash + 1;
        m_input_dir = m_input_path.substr(0, name_at);
        std::string name = m_input_path.substr(name_at);
        std::size_t dot = name.rfind('.');
        m_bare_name = name.substr(0, dot);
        m_extension = dot == std::string::npos ? std::string() : name.substr(dot);
        break;
    }
    }
    m_display_name = m_bare_name + m_extension;
    m_engine.m_input_display = m_display_name;
}

// The shared way out when open_input fails; it takes back the m_input_ready that was set there in
// advance.
void DecodeSession::abort_input_failure()
{
    close_abort();
    m_input_ready = false;
}

void DecodeSession::report_size_and_type(std::uint64_t size)
{
    if (!host().report_open())
        return;
    report("Input File Size: " + std::to_string(size));
    // By this point a pass should have a real format, so a detection mode is reported as an error
    // and the rest is left out.
    if (is_detection_mode(m_code_type)) {
        report("ERROR...please reset the Decode Code Type!");
        return;
    }
    report("Code Type: " + std::string(code_type_name(m_code_type)));
    if (m_code_type == CodeType::Boo) {
        report("WARNING: Due to inherent errors in the BOO algorithm,");
        report("   decoded file(s) MAY BE LARGER than the original encoded");
        report("   file(s) by one to three bytes. This is NOT a bug in Velmora.");
        report("   Most files will tolerate the NULL byte(s) appended to the end.");
        report("   Please consider using a more reliable en/de-code Code Type.");
    }
}

// Opens the input and fills the store, either completely or, for a file in swap mode, window by
// window. The dump is prepared before any data is read, because the copy is made from the blocks
// as they come in. On failure the code is recorded where there is one, the state is undone through
// abort_input_failure and the result is false.
bool DecodeSession::open_input()
{
    m_store.clear();
    m_source.reset();
    // Must come before prepare_dump, which builds its paths from the bare name and extension.
    set_input_identity();
    m_input_ready = true;
    std::unique_ptr<InputFile> file;
    std::optional<std::string> clipboard;
    switch (m_kind) {
    case InputKind::Clipboard:
        report("Decoding Clipboard Data.");
        clipboard = host().clipboard_text();
        if (!clipboard) {
            abort_input_failure();
            return false;
        }
        m_input_size = clipboard->size();
        break;
    case InputKind::Buffer:
        report("Decoding Data Buffer.");
        // The length of buffer input is not known yet; the load callback below adds it up block by
        // block.
        m_input_size = 0;
        break;
    case InputKind::File:
        file = files().open_read(m_input_path);
        if (!file) {
            record(421);
            tell_and_report(warning(texts::error_0421_can_t_access_decode_input_file + m_input_path + "\""));
            abort_input_failure();
            return false;
        }
        report("Decoding Input File: " + m_input_path);
        m_input_size = file->size();
        if (auto id = file->identity())
            m_inputs.push_back(*id);
        break;
    }

    // The dump is prepared with the input's real size known, so that the
    // free-space test means something.
    if (m_dump_requested)
        m_dump_active = prepare_dump(m_input_size);

    // Only files can be swapped, since the other two sources cannot seek.
    const bool swapping = m_kind == InputKind::File && settings().memory_mode == 1;
    if (m_kind == InputKind::File) {
        if (m_input_size == 0) {
            record(422);
            tell_and_report(warning(texts::error_0422_decode_input_file + m_display_name + "\" is empty!"));
            abort_input_failure();
            return false;
        }
        // A file of exactly kMaxUnswappedInput bytes is still accepted; beyond that only swap mode
        // will do.
        if (m_input_size > kMaxUnswappedInput && !swapping) {
            record(423);
            tell_and_report(error(texts::error_0423_input_file_exceeds_velmora_s_16mb));
            abort_input_failure();
            return false;
        }
    }

    auto dump = [this](const unsigned char* data, std::size_t count, std::uint64_t offset) {
        return append_to_dump(data, count, offset);
    };
    bool dumping = m_dump_active && m_dump_file;
    switch (m_kind) {
    case InputKind::File:
        // For a file the source does the copying itself, because that also covers windows loaded
        // later on. The other kinds are copied by the load callback.
        m_source = std::make_unique<FileBlockSource>(std::move(file),
            dumping ? std::function<bool(const unsigned char*, std::size_t, std::uint64_t)>(dump) : nullptr);
        break;
    case InputKind::Clipboard:
        m_source = std::make_unique<TextBlockSource>(std::move(*clipboard));
        break;
    case InputKind::Buffer:
        m_source = std::make_unique<OwnerBlockSource>(*this);
        break;
    }
    // Keeps the program responsive during long inputs; a Stop or Quit can come in through this
    // pumping.
    m_store.on_block_passed([this] {
        host().pump_messages();
        host().progress(file_percent(), m_display_name);
    });

    post_update();
    if (swapping) {
        m_store.on_window_loaded([this](std::uint64_t) { post_update(); });
        // A window size of 0 is raised to 1. The store goes on reading through m_source after this
        // call, so unlike the full load this path keeps the source and leaves the dump open.
        if (m_store.open_windowed(*m_source, m_input_size, std::max<std::uint32_t>(settings().swap_window_bytes, 1))
            != InputError::None) {
            record(420);
            tell_and_report(warning(texts::error_0420_can_t_access_decode_input_file + m_input_path + "\""));
            abort_input_failure();
            return false;
        }
        report_size_and_type(m_input_size);
        return true;
    }

    // Stays empty for a file, whose source already writes the dump; setting it there as well would
    // copy each block twice.
    std::function<bool(const unsigned char*, std::size_t)> loaded;
    if (m_kind != InputKind::File && dumping)
        loaded = [this](const unsigned char* data, std::size_t count) {
            if (m_kind == InputKind::Buffer)
                m_input_size += count;
            // The store already counts this block when it calls back, so the block starts count
            // bytes before the end: with 3000 bytes held after a block of 1000, it is written at
            // 2000.
            return append_to_dump(data, count, m_store.held_bytes() - count);
        };
    else if (m_kind == InputKind::Buffer)
        loaded = [this](const unsigned char*, std::size_t count) {
            m_input_size += count;
            return true;
        };
    if (m_store.load_all(*m_source, loaded) != InputError::None) {
        record(416);
        tell_and_report(error(texts::error_0416_file_read_memory_allocation_fault, kLevelEvery, "Velmora Fatal Error"));
        abort_input_failure();
        return false;
    }
    m_source.reset(); // the file is closed once it is in memory
    report_size_and_type(m_input_size);
    // Must follow the reset of the source, because finish_dump deletes the original input file,
    // which should no longer be open then.
    if (m_dump_active)
        finish_dump(true);
    return true;
}

void DecodeSession::free_input()
{
    // The store goes first, as in swap mode it works on the source that is released next.
    m_store.clear();
    m_source.reset();
}

int DecodeSession::file_percent() const
{
    std::uint64_t total = m_store.progress_block_total();
    // Multiplied before dividing, as whole numbers would otherwise give 0 until the end: block 3
    // of 8 gives 300 / 8 = 37. The cap keeps the display at 100 or below.
    return static_cast<int>(std::min<std::uint64_t>(100, m_store.progress_block() * 100 / total));
}

// Answers true even when writing fails, because losing the copy must not stop the decode. The
// first failure gives up the dump through finish_dump(false), and later calls then return at the
// top.
bool DecodeSession::append_to_dump(const unsigned char* data, std::size_t count, std::uint64_t offset)
{
    if (!m_dump_active || !m_dump_file)
        return true;
    if (m_dump_file->seek(offset) && m_dump_file->write(data, count))
        return true;
    finish_dump(false);
    tell_and_report(error(texts::error_0417_error_writing_temp_file, kLevelEvery));
    record(417);
    return true;
}

// Settles the temporary directory and the two file names, clears the way for the work file and
// creates it. False means no dump, not a failed input. Checks that can refuse come before the
// create, so a refusal leaves an existing work file with its contents.
bool DecodeSession::prepare_dump(std::uint64_t input_size)
{
    DecodeJobSettings& s = m_engine.m_settings;
    if (!files().directory_exists(s.temp_directory)) {
        record(400);
        tell_and_report(warning(texts::error_0400_temp_directory_is_invalid));
        std::optional<std::string> chosen = host().ask_directory("New Temp Directory", m_input_dir);
        if (!chosen) {
            report("Move cancelled by User...");
            return false;
        }
        // s refers to the engine's own settings, so the chosen directory also holds for later
        // passes and jobs.
        s.temp_directory = *chosen;
        // Paths are built by plain joining, so the directory has to end in a backslash.
        if (!s.temp_directory.empty() && s.temp_directory.back() != '\\')
            s.temp_directory += '\\';
    }
    // The copy is written under the ".vmt" name and gets the input's own name in finish_dump, once
    // it is complete.
    m_dump_path = text::to_lower(s.temp_directory + m_bare_name + ".vmt");
    m_dump_target = text::to_lower(s.temp_directory + m_bare_name + m_extension);
    if (host().report_open())
        report("Moving file \"" + text::to_lower(m_kind == InputKind::File ? m_input_path : m_display_name) + "\" to \""
            + m_dump_target + "\"");
    // Creating the dump file over the input itself would destroy the input.
    if (m_kind == InputKind::File && (same_path(m_dump_path, m_input_path) || is_an_input(m_dump_path))) {
        record(403);
        tell_and_report(error(texts::error_0403_error_creating_vmt_file));
        report("The input file is the VMT file itself...move cancelled.");
        return false;
    }
    if (files().file_exists(m_dump_path)) {
        // Recorded as soon as the file is found, whether it is then overwritten or not.
        record(-400);
        if (!s.auto_overwrite) {
            int answer = tell(question(texts::warning_0400_vmt_file_exists_in_temp_directory, kMbYesNo, kIdNo,
                                  kLevelHigh),
                false);
            if (answer != kIdYes) {
                report(texts::warning_0400_vmt_file_exists_not_overwritten);
                return false;
            }
        }
        report(texts::warning_0400_vmt_file_exists_overwritten);
        // If the attributes cannot be read, the file is treated as an ordinary one and no second
        // question is asked.
        int attributes = files().attributes(m_dump_path).value_or(kAttrArchive);
        if (attributes & (kAttrReadOnly | kAttrHidden | kAttrSystem)) {
            int answer = tell(question("VMT file is System, Hidden or Read Only...continue with overwrite?", kMbYesNo,
                                  kIdNo, kLevelHigh),
                false);
            if (answer != kIdYes) {
                report("VMT File not overwritten.");
                return false;
            }
            report("Attempting to overwrite System, Hidden or Read Only VMT file.");
            // The protecting attributes are taken off before the create below, which could
            // otherwise be refused on a read-only file.
            if (!files().set_attributes(m_dump_path, kAttrArchive)) {
                tell(warning(texts::error_0401_file_attributes_cannot_be_modified_on, kLevelEvery), false);
                report("File Attributes could not be changed...overwrite aborted.");
                record(401);
                return false;
            }
        }
    }
    std::optional<std::uint64_t> space = files().free_space(s.temp_directory);
    // When the free space cannot be told, the dump goes ahead, and a full disk then shows up as a
    // write error. Exactly enough space passes. For buffer input the size is still 0, so this test
    // does not hold it back.
    if (space && *space < input_size) {
        record(402);
        tell_and_report(warning(
            texts::error_0402_there_is_not_enough_disk_space));
        return false;
    }
    m_dump_file = files().create(m_dump_path);
    if (!m_dump_file) {
        record(403);
        tell_and_report(error(texts::error_0403_error_creating_vmt_file));
        return false;
    }
    return true;
}

// Ends the dump. A complete copy replaces the original: the input file is deleted and the work
// file takes its name in the temporary directory. An incomplete copy is deleted and the original
// stays.
void DecodeSession::finish_dump(bool complete)
{
    m_dump_active = false;
    // The source may still be reading windows, so it must stop writing before the file is closed.
    // After a full load m_source is already gone and the cast gives null.
    if (auto* source = dynamic_cast<FileBlockSource*>(m_source.get()))
        source->detach_dump();
    if (!m_dump_file)
        return;
    // Taken while the file is still open, for the comparison below.
    std::uint64_t dumped = m_dump_file->size();
    m_dump_file->close();
    m_dump_file.reset();
    // Only a file has a size known beforehand to check against: with 5000 bytes of input and 4999
    // in the dump, the copy is dropped. Clipboard and buffer copies are kept on the caller's word.
    bool keep = complete && (dumped == m_input_size || m_kind != InputKind::File);
    if (!keep) {
        if (!files().remove(m_dump_path)) {
            record(404);
            tell_and_report(error(texts::error_0404_error_deleting_corrupt_temp_file));
        }
        return;
    }
    // The original goes only after the size check. From here on the work file is the remaining
    // copy, so the returns below leave it on disk under its ".vmt" name.
    if (m_kind == InputKind::File && !files().remove(m_input_path)) {
        record(405);
        tell_and_report(error(texts::error_0405_error_deleting_moving_original_input_file));
        return;
    }
    // If the input itself lay in the temporary directory, it was this target; it has just been
    // deleted, so no question comes up and the rename puts the copy in its place.
    if (files().file_exists(m_dump_target)) {
        record(-401);
        if (!settings().auto_overwrite) {
            int answer = tell(question(texts::warning_0401_input_file_name_exists_in_temp, kMbYesNo,
                                  kIdNo, kLevelMedium),
                false);
            if (answer != kIdYes) {
                report(texts::warning_0401_input_file_name_exists_not_overwritten);
                return;
            }
        }
        report(texts::warning_0401_input_file_name_exists_overwritten);
        // The old target is removed first to free the name for the rename.
        if (!files().remove(m_dump_target)) {
            record(406);
            tell_and_report(error(texts::error_0406_error_deleting_input_file_in_temp));
            return;
        }
    }
    if (!files().rename(m_dump_path, m_dump_target)) {
        record(407);
        tell_and_report(error(texts::error_0407_error_creating_vmt_file));
    }
}

// Looks at the first word or two of the input and compares them with the signature table. User,
// BinHex and Boo input is not examined and gets a default FileType.
FileType DecodeSession::detect_file_type()
{
    if (m_code_type == CodeType::User || m_code_type == CodeType::BinHex || m_code_type == CodeType::Boo)
        return FileType {};
    // The look ahead moves through the store; restoring the mark lets the decoder start where it
    // would have without it.
    InputBlockStore::Mark mark = m_store.save();
    // The advance is part of the condition: it does the skipping and ends the loop when the store
    // cannot move on.
    while (!m_store.end_of_input() && is_line_break(m_store.current()) && m_store.advance()) { }
    std::string text = read_word(m_store, 255).text;
    // A first word under 50 characters is extended by the next one: 30 characters followed by 60
    // give 90 to compare, with no break between them.
    if (text.size() < 50) {
        while (!m_store.end_of_input() && is_line_break(m_store.current()) && m_store.advance()) { }
        text += read_word(m_store, 255).text;
    }
    m_store.restore(mark);

    std::vector<SignatureGroup> groups;
    // Without a signature file the groups stay empty and the detection below still runs and is
    // reported.
    if (auto table = files().open_read(settings().engine_directory + std::string(kSignatureFileName))) {
        std::string bytes(kSignatureFileMax, '\0');
        std::size_t held = 0;
        while (held < bytes.size()) {
            std::optional<std::size_t> n
                = table->read(reinterpret_cast<unsigned char*>(bytes.data()) + held, bytes.size() - held);
            if (!n || *n == 0)
                break;
            held += *n;
        }
        // The string was made at its full size for reading; cutting it to the bytes received keeps
        // the zero padding out of the parser.
        bytes.resize(held);
        groups = parse_signature_table(bytes);
    }
    // The full qualification is needed, as the member function of the same name would otherwise
    // hide the free one.
    FileType type = ::vme::decode::detect_file_type(groups, m_code_type, text);
    report("Detected File Type: " + type.description);
    return type;
}

} // namespace vme::decode
