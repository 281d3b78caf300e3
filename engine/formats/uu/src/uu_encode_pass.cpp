/*
 * Encodes one job as UUE, XXE or with a user table, and estimates the size of the result. run
 * settles the settings, table and part plan, has the input checked, creates the coder and opens
 * the first part with start_part. Lines then flow through EncodeLinesIntoParts, which gets a
 * callback that closes a full part and starts the next through boundary. The "end" line, the
 * optional sum and the closing headers go into the last part before it is closed. Both part steps
 * work on the same part number, base name and EMBL letters, so their order matters.
 */
#include "formats/uu.h"

#include <encode/encode_texts.h>
#include <encode/line_encoder.h>
#include <encode/line_encoding.h>
#include <encode/part_names.h>

#include <codecs/uu.h>
#include <frame/code_type.h>
#include <services/file_names.h>

#include <algorithm>
#include <cctype>
#include <cmath>

namespace vme::uu {

using namespace encode;

namespace {

// Takes the stored number, not the enum. Everything other than Xxe and User reads as UUE, in step
// with the default table chosen in run.
std::string_view code_type_name(int code_type)
{
    switch (code_type) {
    case code_number(CodeType::Xxe):
        return "XXE";
    case code_number(CodeType::User):
        return "User Defined";
    default:
        return "UUE";
    }
}

class UuEncoder final : public LineEncoder {
public:
    explicit UuEncoder(EncodeJob& job)
        : LineEncoder(job, 60)
    {
    }

    void run();

private:
    bool start_part();
    enum class Boundary { Done, OutputFailed, StartFailed };
    Boundary boundary();
    void finish_file();
    std::string table_text() const;
    std::string begin_name();

    std::string m_table;
    EmblLetters m_embl_letters;
    // Extension of the first EMBL part; boundary replaces it before each later part starts.
    std::string m_embl_extension { ".uaa" };
};

void UuEncoder::run()
{
    const bool embl = m_s.embl;
    // Has to come first: the table, line length and output extension further down are picked from
    // these two settings, so EMBL overrides whatever the job asked for.
    if (embl) {
        m_s.code_type = code_number(CodeType::Uue);
        m_s.line_length = 60;
    }
    // Set before the planner runs, because plan_parts reads single_file, and start_part later
    // picks the plain file name by it.
    if (m_s.all_in_one || m_s.data_buffer_mode)
        m_s.single_file = true;
    m_line_length = whole_group_line_length(m_s.line_length);
    switch (m_s.code_type) {
    case code_number(CodeType::Xxe):
        m_table = std::string(xx_table);
        break;
    case code_number(CodeType::User):
        m_table = m_s.user_table;
        break;
    default:
        m_table = std::string(uu_table);
        break;
    }
    // Guarantees index 64, the pad character, which is read below. A 64-character table gets its
    // own first character as pad; an empty one becomes 65 grave accents.
    if (m_table.size() < 65)
        m_table.resize(65, m_table.empty() ? '`' : m_table.front());

    const LineEnd end = m_job.out().line_end();
    const LineShape shape = uu_line_shape(m_line_length, static_cast<std::uint32_t>(line_end_bytes(end).size()), m_s.line_checksum, embl);
    const auto planner = [&](std::uint64_t size) {
        // The plan takes a 32-bit size, so larger inputs are capped at UINT32_MAX instead of
        // wrapping to a small number. The estimate still gets the full size.
        const PartPlan plan = plan_parts({ static_cast<std::uint32_t>(std::min<std::uint64_t>(size, UINT32_MAX)), shape,
            m_s.bytes_per_file, m_s.single_file });
        return std::make_pair(plan, uu_estimate(m_s, size, plan.parts));
    };
    m_job.sum_input(m_s.file_checksum);
    if (!m_job.input_check({ 10 }, planner, !embl)) {
        m_job.EncodeSummary();
        return;
    }

    m_host.write_report("Code Type: " + std::string(code_type_name(m_s.code_type)), true);
    report_layout(m_s.dos_attributes && !embl);
    if (embl)
        m_host.write_report("Making EMBL file(s).", true);
    if (m_s.include_table && !embl)
        m_host.write_report("Code table was included.", true);
    if (m_s.line_checksum)
        m_host.write_report("Line CheckSums are being created.", true);
    if (m_s.custom_line && m_line_length != 60)
        m_host.write_report("Using NON-STANDARD UUcode line length.", true);

    name_output_after_input(m_job);
    // Keeps the name without part marks. start_part overwrites output_name for each part, so
    // building the next name from that would pile one mark on another.
    m_base_name = m_state.output_name;

    codecs::uu::EncodeOptions options;
    // The first 64 characters stand for the values 0 to 63; the 65th is handed over separately as
    // the pad.
    auto table = codecs::uu::CodeTable::User(std::string_view(m_table).substr(0, 64), m_table[64]);
    if (!table) {
        m_job.fail(1005, Message { texts::family_memory_fault(10), "Velmora", mb_icon_stop, mb_icon_stop, 7, 0, 2 });
        m_job.AbortEncodeCleanup();
        m_job.EncodeSummary();
        return;
    }
    options.table = *table;
    options.chars_per_line = m_line_length;
    options.blanks = (m_s.code_type == code_number(CodeType::Uue) && !embl) ? codecs::uu::BlankOutput::AsPad : codecs::uu::BlankOutput::Raw;
    options.checksum = m_s.line_checksum ? codecs::uu::LineChecksum::On : codecs::uu::LineChecksum::Off;
    options.embl = embl ? codecs::uu::EmblLetters::On : codecs::uu::EmblLetters::Off;
    options.line_end = codec_line_end<codecs::uu::LineEnd>(end);
    auto coder = codecs::uu::Encoder::Create(options);
    if (!coder) {
        m_job.fail(1005, Message { texts::family_memory_fault(10), "Velmora", mb_icon_stop, mb_icon_stop, 7, 0, 2 });
        m_job.AbortEncodeCleanup();
        m_job.EncodeSummary();
        return;
    }
    // Uses the same test as options.blanks, so coder and output buffer switch their blank handling
    // together.
    m_job.out().set_blank_substitute(m_table[64], m_s.code_type == code_number(CodeType::Uue) && !embl);

    if (!start_part()) {
        report_start_failed();
        return;
    }

    // Turns the outcome of boundary into go on or stop. A failure is reported here, so the early
    // return after the encoding loop adds no summary of its own.
    const auto at_boundary = [this] {
        switch (boundary()) {
        case Boundary::Done:
            return true;
        case Boundary::OutputFailed:
            m_job.EncodeSummary();
            return false;
        case Boundary::StartFailed:
            report_start_failed();
            return false;
        }
        return false;
    };
    if (EncodeLinesIntoParts(m_job, *coder, m_lines_in_part, at_boundary) != LinesEnded::Finished)
        return;
    m_job.PutOutputLine("end");
    // Built once for two uses: as the last line after "end" and, only when the last part has been
    // closed, in the report.
    const std::string sum_line = "sum -r/size " + std::to_string(m_job.input()->bsd_sum().value()) + "/" + std::to_string(m_job.input_size());
    if (m_s.file_checksum)
        m_job.PutOutputLine(sum_line);
    put_closing_headers();
    if (!close_last_part())
        return;
    if (m_s.file_checksum)
        m_host.write_report(sum_line, true);
    m_job.EncodeSummary();
}

// Finishes the current part and opens the next. What belongs at the foot of the old part must be
// written before close_part.
UuEncoder::Boundary UuEncoder::boundary()
{
    if (m_s.embl) {
        // The letters move on first, so the include line at the foot of this part names the file
        // that follows. start_part then uses the same extension.
        m_embl_letters.advance();
        m_embl_extension = m_embl_letters.extension();
        m_job.PutOutputLine("include " + m_base_name + m_embl_extension);
    }
    if (m_s.headers && m_s.header_type != 1) {
        m_job.PutOutputLine("");
        m_job.PutOutputLine(WriteSectionLine(m_job.part(), m_job.total_parts(), m_state.input_path));
    }
    if (!m_job.close_part(false))
        return Boundary::OutputFailed;
    // Raised before start_part, which takes the file name, headers and begin line from the part
    // number.
    m_job.set_part(m_job.part() + 1);
    m_lines_in_part = 0;
    return start_part() ? Boundary::Done : Boundary::StartFailed;
}

std::string UuEncoder::table_text() const
{
    return m_table.substr(0, 64);
}

std::string UuEncoder::begin_name()
{
    const std::string file_name = m_state.input_path;
    std::string name;
    if (m_s.embl || !m_s.descriptive_name || m_s.repairing) {
        name = file_name;
    } else {
        std::string descriptive;
        // With MIME headers, start_part has already set internal_name, so the host is not asked.
        // Otherwise a missing answer falls back to the input path, and either text is cut to 63
        // characters.
        if (m_s.headers && m_s.header_type == 1)
            descriptive = m_state.internal_name;
        else
            descriptive = m_host.ask_descriptive_name(file_name).value_or(file_name).substr(0, 63);
        // The name sits between double quotes: one inside would end it early.
        std::replace(descriptive.begin(), descriptive.end(), '"', '\'');
        name = "\"" + header_safe(descriptive) + "\"";
    }
    if (m_s.dos_attributes && !m_s.embl)
        name += " " + m_job.attribute_tag();
    return name;
}

// Opens the output and writes what precedes the data: headers, table, then the begin line. Used
// for the first part by run and for later ones by boundary.
bool UuEncoder::start_part()
{
    OutputBuffer& out = m_job.out();
    out.reset_part_byte_count();
    const std::uint32_t part = m_job.part();
    const std::uint32_t total = m_job.total_parts();
    if (!m_job.to_clipboard() && !m_s.data_buffer_mode) {
        PartNameRequest request;
        request.base_name = m_base_name;
        request.extension = output_extension(m_s.extension, static_cast<std::uint16_t>(m_s.code_type));
        request.part = part;
        request.total = total;
        request.embl_extension = m_embl_extension;
        // A single file wins over the other naming choices, even for EMBL, which then gets ".uue"
        // in place of its lettered extension.
        if (m_s.single_file || total <= 1) {
            request.naming = PartNaming::Single;
            if (m_s.embl)
                request.extension = ".uue";
        } else if (m_s.embl) {
            request.naming = PartNaming::Embl;
        } else if (m_s.number_by_extension) {
            request.naming = PartNaming::NumberInExtension;
        } else {
            request.naming = PartNaming::NumberInName;
        }
        m_state.output_name = part_file_name(request);
        if (!m_job.OpenEncodeOutput(m_s.embl))
            return false;
    }

    if (m_s.headers) {
        if (m_s.header_type == 1) {
            if (part == 1)
                m_state.internal_name = m_state.input_path;
            if (!m_job.WriteMimeHeaders(part, total))
                return false;
        } else {
            if (part == 1 && m_s.description)
                m_job.RunDescTextDialog(false);
            m_job.PutOutputLine(WriteSectionLine(part, total, m_state.input_path));
            if (part == 1 && m_s.code_type == code_number(CodeType::User))
                m_job.PutOutputLine("(code type is user defined)");
            m_job.PutOutputLine("");
        }
    }

    // EMBL repeats the table in every part, other jobs write it in the first one only. It goes
    // before the begin line.
    if ((part == 1 && m_s.include_table) || m_s.embl) {
        std::string table = table_text();
        // Changes only the copy that is printed; m_table and the coder keep their own first
        // character.
        if (m_s.code_type == code_number(CodeType::Uue) && !m_s.embl)
            table[0] = '`';
        m_job.PutOutputLine("table");
        m_job.PutOutputLine(std::string_view(table).substr(0, 32));
        m_job.PutOutputLine(std::string_view(table).substr(32, 32));
    }
    if (part == 1) {
        const std::string mode = (m_s.embl || !m_s.custom_mode) ? std::string("644") : header_safe(m_s.mode_value);
        m_job.PutOutputLine("begin " + mode + " " + begin_name());
    } else if (m_s.embl) {
        m_job.PutOutputLine(std::string("begin part ") + m_embl_letters.second_letter() + " " + m_state.output_name);
    }
    m_state.all_in_one_start = false;
    // The line writes above are not checked one by one, so the job's aborted flag decides here
    // whether the part has started.
    return !m_job.aborted();
}

} // namespace

// Adds fixed amounts for headers, table and closing lines to the data size. By default 10240 bytes
// in one part give 120 + 51 + 13653.33 + 682.67 = 14507.
std::uint64_t uu_estimate(const JobSettings& settings, std::uint64_t size, std::uint32_t total_parts)
{
    const double s = static_cast<double>(size);
    // Applies the EMBL length of 60 itself, so the result does not depend on run having adjusted
    // the settings.
    const std::uint16_t length = whole_group_line_length(settings.embl ? 60 : settings.line_length);
    const bool mime = settings.headers && settings.header_type == 1;
    std::int64_t h = std::int64_t { total_parts } * (mime ? 300 : settings.headers ? 120 : 4);
    // Matches the block start_part prints: 5 + 32 + 32 characters and three two-byte line ends
    // make 75.
    if (settings.include_table || settings.embl)
        h += 75;
    if (settings.embl)
        h += 49 * (std::int64_t { total_parts } - 1) + 22;
    if (settings.code_type == code_number(CodeType::User) && !settings.embl)
        h += 29;
    // One character a line, with the line count rounded up: 100 bytes give 133.33 characters,
    // (133.33 + 59) / 60 = 3.2, so 3.
    if (settings.line_checksum)
        h += static_cast<std::int64_t>(std::trunc((s * 4 / 3 + length - 1) / length));
    // Three bytes become four characters. s / 15 adds 3 bytes for every 45 input bytes, the load
    // of a 60-character line.
    double result = static_cast<double>(h) + (settings.file_checksum ? 51 : 32) + s * 4 / 3 + s / 15;
    auto rounded = static_cast<std::int64_t>(std::nearbyint(result));
    // Takes one byte off per line, counted from the whole rounded total: (14507 + 59) / 60 = 242.
    if (settings.file_type == 1 || settings.file_type == 2)
        rounded -= (rounded + length - 1) / length;
    return static_cast<std::uint64_t>(std::max<std::int64_t>(rounded, 0));
}

// Each job gets a new encoder, so EMBL letters and extension start afresh.
void encode_uu(EncodeJob& job)
{
    UuEncoder(job).run();
}

// All three types share one function; run tells them apart by the job's code_type.
std::vector<std::pair<int, Encoder>> uu_encoders()
{
    return { { code_number(CodeType::Uue), encode_uu }, { code_number(CodeType::Xxe), encode_uu },
        { code_number(CodeType::User), encode_uu } };
}

} // namespace vme::uu
