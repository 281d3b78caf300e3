/*
 * Runs a decode job: works out the formats in the input, makes one pass per format and gathers the
 * result codes. decode_file collects the formats in m_types, asks auto_detect when a detection
 * mode is set, and has run_pass create a DecodeSession and hand it to the decoder registered for
 * the type. The session lives in m_session for that pass, so progress and abort calls made
 * meanwhile can reach it. Settings changed for the passes are put back at the end. For buffer
 * input the owner hands over blocks through send_buffer, which releases the waiting reader.
 */
#include <decode/decode_engine.h>
#include <text/ascii.h>
#include <decode/decode_session.h>
#include <decode/dos_names.h>

#include <cstring>

namespace vme::decode {

// The low 16 bits keep the first positive code and the high 16 bits the first negative one without
// its sign; later codes of the same sign are dropped. Recording -400, 403 and then 404 gives
// 0x01900193. Zero clears both halves.
void DecodeResult::record(int code)
{
    if (code == 0) {
        m_value = 0;
    } else if (code > 0) {
        if ((m_value & 0xFFFFu) == 0)
            m_value |= static_cast<std::uint16_t>(code);
    } else if ((m_value >> 16) == 0) {
        m_value |= static_cast<std::uint32_t>(static_cast<std::uint16_t>(-code)) << 16;
    }
}

// The block starts uninitialised; only the first m_buffer_count bytes mean anything, and only
// after send_buffer.
DecodeEngine::DecodeEngine(DecodeHost& host)
    : m_host(host)
    , m_buffer_block(std::make_unique_for_overwrite<unsigned char[]>(kInputBlockSize))
{
}

DecodeEngine::~DecodeEngine() = default;

void DecodeEngine::set_format_decoder(CodeType type, FormatDecoder decoder)
{
    // Detection modes are not formats and get no decoder; a call for one is ignored.
    if (!is_detection_mode(type))
        m_decoders[static_cast<std::size_t>(type)] = std::move(decoder);
}

namespace {

    class FileDetectSource final : public DetectSource {
    public:
        explicit FileDetectSource(InputFile& file)
            : m_file(file)
        {
        }
        std::size_t read(char* dest, std::size_t max) override
        {
            std::size_t held = 0;
            // Reads on until the block is full, because detect_over takes a short count as the end
            // of the input. A failed read counts as the end too.
            while (held < max) {
                std::optional<std::size_t> n = m_file.read(reinterpret_cast<unsigned char*>(dest) + held, max - held);
                if (!n || *n == 0)
                    break;
                held += *n;
            }
            m_at += held;
            return held;
        }
        void step_back(std::size_t count) override
        {
            // Clamped to the bytes read so far: after 100 bytes a step of 300 goes back to 0
            // instead of wrapping round.
            m_at -= std::min<std::uint64_t>(count, m_at);
            m_file.seek(m_at);
        }

    private:
        InputFile& m_file;
        std::uint64_t m_at { 0 };
    };

} // namespace

CodeType DecodeEngine::auto_detect(bool from_clipboard, const std::string& input)
{
    CodeType mode = code_set_has(m_types, CodeType::Auto2) ? CodeType::Auto2 : CodeType::Auto1;
    std::string table = m_settings.user_table.substr(0, 65);
    // The 65th character repeats the first. AutoDetector only asks whether a character occurs in
    // the table, so this does not widen what it accepts.
    if (table.size() == 64)
        table += table.front();
    AutoDetector detector(mode, table);
    // Pumping lets a Stop or Quit arrive during the scan; the flags are read afterwards so that it
    // takes effect at once.
    detector.set_poll([this] {
        m_host.pump_messages();
        return !m_stop && !m_quit;
    });
    if (from_clipboard) {
        // A quiet look: the job's own read reports a clipboard without text.
        std::optional<std::string> text = m_host.peek_clipboard_text();
        // Returning the mode unchanged tells decode_file that no format was found.
        if (!text || text->empty())
            return mode;
        // Only the first block of the clipboard text is examined, while a file is scanned to its
        // end unless the detector finishes earlier.
        detector.scan_block(std::string_view(*text).substr(0, kDetectBlockSize));
    } else {
        std::unique_ptr<InputFile> file = m_host.files().open_read(input);
        if (!file || file->size() == 0)
            return mode;
        FileDetectSource source(*file);
        detect_over(source, detector, [this] { m_host.pump_messages(); });
    }
    m_types |= detector.found();
    if (detector.saw_base64_marker())
        m_settings.base64_method = 0;
    return detector.result();
}

// Buffer mode wins over the clipboard flag. A type without a decoder still gets its session, but
// nothing is decoded.
void DecodeEngine::run_pass(CodeType type, bool from_clipboard, const std::string& input, bool dump)
{
    InputKind kind = m_buffer_mode ? InputKind::Buffer : from_clipboard ? InputKind::Clipboard : InputKind::File;
    m_session = std::make_unique<DecodeSession>(*this, type, kind, kind == InputKind::File ? text::to_lower(input) : input, dump);
    if (m_decoders[static_cast<std::size_t>(type)]) {
        m_decoders[static_cast<std::size_t>(type)](*m_session);
    }
    m_session.reset();
}

std::uint32_t DecodeEngine::decode_file(bool from_clipboard, std::string_view input_file, std::string& out_name)
{
    m_types = 0;
    m_result.record(0);
    m_done_text = "Process not completed...";
    // During a repair m_last_output already holds the path set by begin_repair and has to survive
    // the reset.
    if (!m_repairing)
        m_last_output.clear();
    m_decoding = true;

    // Only the low byte is tested, so 9 turns into Auto1. This comes before saved_type is taken,
    // so the corrected value is the one put back at the end.
    if ((m_settings.code_type & 0xFF) > 8)
        m_settings.code_type = code_number(CodeType::Auto1);
    if (std::optional<CodeType> asked = code_type_of(m_settings.code_type))
        code_set_add(m_types, *asked);
    const std::int16_t saved_type = m_settings.code_type;
    m_job_code_type = saved_type;
    const std::uint8_t saved_dump = m_settings.dump_option;
    // Turned off for the job; each pass gets its dump choice as an argument instead.
    m_settings.dump_option = 0;
    std::string input(input_file);

    int primary = m_settings.code_type;
    bool interrupted = false;
    // Buffer input is not analysed beforehand, since its blocks arrive on request and cannot be
    // rewound for the pass that follows.
    if (!m_buffer_mode && (code_set_has(m_types, CodeType::Auto1) || code_set_has(m_types, CodeType::Auto2))) {
        clear_requests();
        primary = code_number(auto_detect(from_clipboard, input));
        if (m_stop || m_quit) {
            // Copied first, because the requests are cleared before the result codes are recorded.
            bool stopped = m_stop;
            bool quitted = m_quit;
            clear_requests();
            m_last_output.clear();
            m_done_text = "Velmora Interrupt during Auto-Detect analysis...";
            m_host.write_report("<<<" + m_done_text + ">>>", true);
            if (stopped)
                m_result.record(kFileStopped);
            if (quitted)
                m_result.record(kJobQuit);
            // No early return, so that the code below still restores the settings and clears
            // m_decoding.
            interrupted = true;
        } else if (primary == code_number(CodeType::Auto1) || primary == code_number(CodeType::Auto2)) {
            // Nothing was recognised, so the input is tried as Uue.
            primary = code_number(CodeType::Uue);
            code_set_add(m_types, CodeType::Uue);
        }
    }

    if (!interrupted) {
        for (CodeType type : kFormatCodeTypes) {
            if (!code_set_has(m_types, type))
                continue;
            m_settings.code_type = code_number(type);
            // The dump moves the input file away, so it may only go with the last pass. After
            // detection primary is the last format in pass order, which gives just that.
            run_pass(type, from_clipboard, input, code_number(type) == primary && saved_dump != 0);
            code_set_remove(m_types, type);
            // Only a Quit ends the whole job here; after a Stop the loop goes on to the next
            // format.
            if (m_quit)
                break;
        }
    }

    out_name = m_last_output.substr(0, 255);
    m_input_display.clear();
    m_settings.code_type = saved_type;
    m_settings.dump_option = saved_dump;
    m_decoding = false;
    return m_result.value();
}

std::uint32_t DecodeEngine::decode_from_buffer(std::string& out_name, unsigned message)
{
    m_buffer_mode = true;
    // Message numbers outside 1125 to 33791 are replaced by the default; 1124 is already too low.
    m_buffer_message = message >= 1125 && message <= 33791 ? message : kDefaultDecodeBufferMessage;
    std::uint32_t result = decode_file(false, "", out_name);
    m_buffer_mode = false;
    return result;
}

// A null source or a count of zero or less delivers an empty block, and a larger count is cut to
// kInputBlockSize. The delivered flag is set last and in every case, because read_owner_block
// waits for it.
void DecodeEngine::send_buffer(const unsigned char* source, int count)
{
    if (count < 0)
        count = 0;
    if (count > static_cast<int>(kInputBlockSize))
        count = static_cast<int>(kInputBlockSize);
    m_buffer_count = 0;
    if (count > 0 && source) {
        std::memcpy(m_buffer_block.get(), source, static_cast<std::size_t>(count));
        m_buffer_count = static_cast<std::size_t>(count);
    }
    m_buffer_delivered = true;
}

// Returns the setting as it was before the call. An operation other than 0 to 3 changes nothing
// and so just queries it.
int DecodeEngine::log_decodes(int operation)
{
    int old = m_settings.log_decodes;
    switch (operation) {
    case 0:
    case 1: m_settings.log_decodes = static_cast<std::uint8_t>(operation); break;
    case 2: m_log.clear(); break;
    case 3: {
        std::string text = m_log.file_text();
        if (auto file = m_host.files().create(m_settings.engine_directory + std::string(kDecodeLogFileName))) {
            file->write(reinterpret_cast<const unsigned char*>(text.data()), text.size());
            file->close();
        }
        break;
    }
    default: break;
    }
    return old;
}

// Takes ownership of the file and presets m_last_output; m_repairing keeps decode_file from
// clearing that path.
void DecodeEngine::begin_repair(std::unique_ptr<OutputFile> file, std::string output_path, std::string internal_name)
{
    m_repairing = true;
    m_repair_file = std::move(file);
    m_repair_path = std::move(output_path);
    m_repair_name = std::move(internal_name);
    m_last_output = m_repair_path;
}

void DecodeEngine::end_repair()
{
    m_repairing = false;
    m_repair_file.reset();
    m_repair_path.clear();
    m_repair_name.clear();
}

int DecodeEngine::file_percent() const
{
    // Between passes there is no session, and the answer is 0.
    return m_session ? m_session->file_percent() : 0;
}

// The session object itself stays alive, since a decoder may still be running on it; run_pass
// destroys it on return.
void DecodeEngine::close_up_shop()
{
    if (m_session) {
        m_session->close_abort();
        m_session->free_input();
    }
}

} // namespace vme::decode
