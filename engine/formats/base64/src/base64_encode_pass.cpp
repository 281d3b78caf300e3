/*
 * Encodes one input as Base64, either as MIME messages or as plain lines with optional section
 * lines, and estimates the output size beforehand. Control starts in run, which settles the line
 * length and the part plan, saves the base name, and opens the first part through start_part.
 * EncodeLinesIntoParts then does the coding and gets boundary as its callback, which closes one
 * part and starts the next. The job holds the part number and the encoder holds the line count of
 * the part, so boundary must move both on before it calls start_part.
 */
#include "formats/base64.h"

#include <codecs/base64.h>
#include <encode/encode_job.h>
#include <encode/encode_texts.h>
#include <encode/layout.h>
#include <encode/line_encoder.h>
#include <encode/line_encoding.h>
#include <encode/part_names.h>
#include <encode/part_plan.h>
#include <frame/code_type.h>
#include <services/file_names.h>
#include <text/ascii.h>

#include <algorithm>
#include <cmath>

namespace vme::base64 {

namespace {

    using namespace vme::encode;

    constexpr std::uint16_t kStandardLine = 76;

    Message memory_fault()
    {
        return Message { texts::family_memory_fault(7), "Velmora", mb_icon_stop, mb_icon_stop, 7, 0, 2 };
    }

    class Base64Encoder final : public LineEncoder {
    public:
        explicit Base64Encoder(EncodeJob& job)
            : LineEncoder(job, kStandardLine)
        {
        }

        void run();

    private:
        // mime and standard are both false when headers are off; start_part then opens the output
        // and writes no lines of its own.
        bool mime() const { return m_s.headers && m_s.header_type == 1; }
        bool standard() const { return m_s.headers && m_s.header_type != 1; }
        bool start_part();
        bool boundary();
        void give_up_start();
    };

    void Base64Encoder::run()
    {
        // Base64 output never carries EMBL letters.
        m_s.embl = false;
        // A custom length is passed through whole_group_line_length because the line shape below
        // divides by four: 76 characters make 76 / 4 * 3 = 57 input bytes.
        m_line_length = m_s.custom_line ? whole_group_line_length(m_s.line_length) : kStandardLine;
        // This has to come before input_check, since the planner reads single_file when it is
        // called.
        if (m_s.all_in_one || m_s.data_buffer_mode)
            m_s.single_file = true;

        codecs::base64::EncodeOptions options;
        options.chars_per_line = m_line_length;
        options.line_end = codec_line_end<codecs::base64::LineEnd>(m_job.out().line_end());
        auto coder = codecs::base64::Encoder::Create(options);
        if (!coder) {
            m_job.fail(705, memory_fault());
            m_job.AbortEncodeCleanup();
            m_job.EncodeSummary();
            return;
        }

        const LineEnd end = m_job.out().line_end();
        const auto end_bytes = static_cast<std::uint32_t>(line_end_bytes(end).size());
        // A full line is written when the group after it is coded, three bytes on.
        const LineShape shape { m_line_length / 4u * 3u, m_line_length + end_bytes, 3 };
        const auto planner = [&](std::uint64_t size) {
            // The plan takes a 32-bit size, so a larger input is held at UINT32_MAX instead of
            // wrapping to a small number. The estimate gets the full 64-bit size.
            const PartPlan plan = plan_parts({ static_cast<std::uint32_t>(std::min<std::uint64_t>(size, UINT32_MAX)), shape,
                m_s.bytes_per_file, m_s.single_file });
            EstimateInput estimate { size, m_line_length, m_s.bytes_per_file, m_s.file_type, m_s.single_file, m_s.headers,
                m_s.header_type };
            return std::make_pair(plan, base64_estimate(estimate));
        };
        if (!m_job.input_check({ 7 }, planner, true)) {
            m_job.EncodeSummary();
            return;
        }

        m_host.write_report(std::string("Code Type: BASE64 ") + (mime() ? "- MIME 1.0 Conformant" : "- Raw"), true);
        report_layout(m_s.dos_attributes);
        if (m_s.custom_line && m_line_length != kStandardLine)
            m_host.write_report("Using NON-STANDARD BASE64 line length.", true);

        name_output_after_input(m_job);
        // start_part overwrites output_name with the name of each part, so the unnumbered base is
        // kept here for building the next one.
        m_base_name = m_state.output_name;

        if (!start_part()) {
            give_up_start();
            return;
        }

        // No summary is made here for the other endings; a boundary that failed has already
        // reported its own.
        if (EncodeLinesIntoParts(m_job, *coder, m_lines_in_part, [this] { return boundary(); }) != LinesEnded::Finished)
            return;
        // The closing headers belong to the last part and must be written while it is still open.
        put_closing_headers();
        if (!close_last_part())
            return;
        m_job.EncodeSummary();
    }

    // A part that could not be started (its output refused, the content type cancelled).
    void Base64Encoder::give_up_start()
    {
        // Cleanup is run only if the job has not been aborted already.
        if (!m_job.aborted())
            m_job.AbortEncodeCleanup();
        report_start_failed();
    }

    bool Base64Encoder::boundary()
    {
        // The closing section line is written before set_part, so it carries the number of the
        // part it ends.
        if (standard()) {
            m_job.PutOutputLine("");
            m_job.PutOutputLine(WriteSectionLine(m_job.part(), m_job.total_parts(), m_state.input_path));
        }
        if (!m_job.close_part(false)) {
            m_job.EncodeSummary();
            return false;
        }
        m_job.set_part(m_job.part() + 1);
        m_lines_in_part = 0;
        if (!start_part()) {
            give_up_start();
            return false;
        }
        return true;
    }

    bool Base64Encoder::start_part()
    {
        m_job.out().reset_part_byte_count();
        const std::uint32_t part = m_job.part();
        const std::uint32_t total = m_job.total_parts();
        // Clipboard and data buffer output need no file, so no part name is built and output_name
        // keeps its value.
        if (!m_job.to_clipboard() && !m_s.data_buffer_mode) {
            PartNameRequest request;
            request.base_name = m_base_name;
            const std::string configured = text::to_lower(m_s.extension);
            // The setting "default" stands for .b64; another value is used as given, in lower
            // case.
            request.extension = configured == "default" ? std::string(".b64") : configured;
            request.part = part;
            request.total = total;
            if (m_s.single_file || total <= 1)
                request.naming = PartNaming::Single;
            else if (m_s.number_by_extension)
                request.naming = PartNaming::NumberInExtension;
            else
                request.naming = PartNaming::NumberInName;
            m_state.output_name = part_file_name(request);
            if (!m_job.OpenEncodeOutput(false))
                return false;
        }

        if (mime()) {
            if (part == 1)
                m_state.internal_name = m_state.input_path;
            if (!m_job.WriteMimeHeaders(part, total))
                return false;
        } else if (standard()) {
            // The description dialog comes ahead of the section line and is run for the first part
            // only.
            if (part == 1 && m_s.description)
                m_job.RunDescTextDialog(false);
            m_job.PutOutputLine(WriteSectionLine(part, total, m_state.input_path));
            m_job.PutOutputLine("");
            if (part == 1) {
                std::string name = m_state.input_path;
                // With no answer the input path is kept. The cut to 63 characters applies to the
                // answer and to the kept path alike.
                if (m_s.descriptive_name && !m_s.repairing)
                    name = m_host.ask_descriptive_name(name).value_or(name).substr(0, 63);
                std::string line = "base64 file " + header_safe(name);
                if (m_s.dos_attributes)
                    line += " " + m_job.attribute_tag();
                m_job.PutOutputLine(line);
            }
        }
        m_state.all_in_one_start = false;
        // The results of the line writes above are not looked at one by one; an abort during them
        // shows up here.
        return !m_job.aborted();
    }

} // namespace

// Works with the sizes alone and reads no input. For 3000 bytes, 76 characters a line, file type
// 2, a single file and no headers: 4 + 4000 + 200 = 4204, less 4279 / 76 = 56, gives 4148. The
// running value e serves only to count the parts.
std::uint64_t base64_estimate(const EstimateInput& in)
{
    const std::uint64_t s = in.size;
    const std::uint64_t l = std::max<std::uint32_t>(in.line_length, 1);
    std::uint64_t e = (s + 2) * 4 / 3;
    const std::uint64_t n = (e + l - 1) / l;
    e += n;
    // File type 0 counts two bytes for each line end, the others one.
    if (in.file_type == 0)
        e += n;
    const std::uint64_t w = in.file_type == 0 ? l + 2 : l + 1;
    // The part size is rounded up to whole lines: 1000 bytes with w = 78 become 13 * 78 = 1014.
    // The floor of 1 keeps the division below valid when bytes_per_file is 0.
    const std::uint64_t k = std::max<std::uint64_t>((in.bytes_per_file + w - 1) / w * w, 1);
    const std::uint64_t total = in.single_file ? 1 : std::max<std::uint64_t>((e + k - 1) / k, 1);
    const std::uint64_t h = total * (in.headers && in.header_type == 1 ? 233 : in.headers ? 120 : 4);
    const double sd = static_cast<double>(s);
    auto result = static_cast<std::int64_t>(std::nearbyint(static_cast<double>(h) + sd * 4 / 3 + sd / 15));
    if (in.file_type == 1 || in.file_type == 2)
        result -= (result + static_cast<std::int64_t>(l) - 1) / static_cast<std::int64_t>(l);
    // A negative result would turn into a huge number in the unsigned return type.
    return static_cast<std::uint64_t>(std::max<std::int64_t>(result, 0));
}

void encode_base64(encode::EncodeJob& job)
{
    Base64Encoder(job).run();
}

std::vector<std::pair<int, Encoder>> base64_encoders()
{
    return { { code_number(CodeType::Base64), encode_base64 } };
}

} // namespace vme::base64
