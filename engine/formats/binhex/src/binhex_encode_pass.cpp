/*
 * Writes one input file as a single BinHex text, with optional mail headers in front.
 * encode_binhex checks memory and input, opens the output, writes headers and banner, obtains the
 * Macintosh type and creator, and then runs the input through the encoder. The job's state ties
 * the steps together: the internal name is set before the headers, may be changed while they are
 * written, and ends up in the BinHex header record. The type and creator have to be known before
 * the encoder begins, since they are part of that record.
 */
#include "formats/binhex.h"

#include <encode/encode_texts.h>
#include <encode/layout.h>
#include <encode/single_part_output.h>
#include <text/ascii.h>

#include <codecs/binhex.h>
#include <frame/code_type.h>

#include <algorithm>
#include <cstring>

namespace vme::binhex {

using namespace vme::encode;
using namespace vme::mac;

namespace {

constexpr std::string_view kBinHexContentType = "application/mac-binhex40";

// The MIME headers of the one part, with the BinHex content type (never asked for).
bool write_mime_headers(EncodeJob& job)
{
    JobSettings& s = job.settings();
    EncodeState& state = job.state();
    EncodeHost& host = job.host();
    // Outside all-in-one mode each file begins a message of its own; inside it, just the file that
    // finds all_in_one_start set does.
    const bool new_message = !s.all_in_one || state.all_in_one_start;
    if (new_message) {
        MessageHead head;
        head.email_mode = s.email_mode;
        head.code_type = static_cast<std::uint16_t>(code_number(CodeType::BinHex));
        if (s.all_in_one)
            head.subject_name = s.email_mode ? "multiple files" : s.all_in_one_name;
        else
            head.subject_name = text::to_lower(state.internal_name);
        head.message_stamp = MakeMessageIdStamp(host.now(), host.tick_count());
        job.write_header_lines(mime_message_head(head));
    }
    if (s.description) {
        job.RunDescTextDialog(true);
    } else if (s.all_in_one && state.all_in_one_start) {
        // The boundary is stored in the state, so it outlasts this call, and the multipart is
        // marked open for the code that must close it.
        state.boundary = MakeMessageIdStamp(host.now(), host.tick_count());
        job.write_header_lines(mime_multipart_head(state.boundary));
        job.set_multipart_open(true);
    }
    if (s.descriptive_name && !s.repairing) {
        // Without an answer the internal name stays as it was. An answer is cut to the length the
        // BinHex header can hold.
        if (auto name = host.ask_descriptive_name(state.internal_name))
            state.internal_name = name->substr(0, codecs::binhex::kMaxNameLength);
    }
    FileHeaders file;
    file.pending = "Content-Type: " + std::string(kBinHexContentType) + ";";
    file.name = state.internal_name;
    file.code_type = static_cast<std::uint16_t>(code_number(CodeType::BinHex));
    if (s.dos_attributes)
        file.attribute_tag = job.attribute_tag().empty() ? std::string("[a]") : job.attribute_tag();
    job.write_header_lines(mime_file_headers(file));
    job.PutOutputLine("");
    return !job.aborted();
}

// GetMacFinderInfo: "TEXTmdos", or what the form chose; nothing when cancelled.
std::optional<codecs::binhex::FinderInfo> get_mac_finder_info(EncodeJob& job, const FinderSource& context)
{
    codecs::binhex::FinderInfo info;
    if (context.header_option() != 1)
        return info;
    // This copy of the shared pointer keeps the file access alive while the form holds a plain
    // reference to it. The stand-by object below is likewise declared before the form, so it
    // outlives it.
    std::shared_ptr<DataFiles> files = context.data_files;
    EncodeHost& host = job.host();
    // Without file access the form works on the built-in entries and keeps no changes.
    struct NoFiles final : DataFiles {
        std::optional<std::string> read(const std::string&) override { return std::nullopt; }
        bool write(const std::string&, const std::string&) override { return false; }
        bool rename(const std::string&, const std::string&) override { return false; }
        bool remove(const std::string&) override { return false; }
        bool exists(const std::string&) override { return false; }
    };
    NoFiles none;
    DataFiles& access = files ? *files : static_cast<DataFiles&>(none);
    MacInfoForm form(access, finder_data_path(context.engine_directory()), [&host](const std::string& text) {
        Message m;
        m.text = text;
        m.style = mb_icon_exclamation;
        m.beep = mb_icon_exclamation;
        m.sound = 8;
        m.level = 1;
        m.to_report = false;
        host.tell_user(m);
    });
    // A run_form supplied by the caller takes precedence; otherwise the form's logic is driven
    // through present_form. Both get the same form object.
    const FinderInfoChoice choice = context.run_form ? context.run_form(form, job.state().input_path)
                                                     : run_mac_info_form(form, job.state().input_path, context.present_form);
    if (choice.outcome == FinderInfoOutcome::Cancelled) {
        host.write_report("Encode operation cancelled by User...", true);
        return std::nullopt;
    }
    return choice.info;
}

} // namespace

std::uint64_t binhex_estimate(const JobSettings& settings, std::uint64_t size)
{
    // Each character carries six bits, so three bytes become four characters: 3000 bytes give 4000
    // characters before line ends and headers.
    return single_part_estimate(settings, header_allowance(settings) + 45, 4.0 / 3.0, size, 64);
}

void encode_binhex(EncodeJob& job, std::uint64_t free_memory, const FinderSource& finder_source)
{
    if (!enough_memory(job, free_memory, 8))
        return;
    JobSettings& s = job.settings();
    EncodeState& state = job.state();
    EncodeHost& host = job.host();
    // These settings are overwritten before input_check, because the planner it receives works
    // from the same settings object.
    s.embl = false;
    s.line_length = static_cast<std::uint16_t>(codecs::binhex::kLineLength);
    s.single_file = true;

    if (!job.input_check({ 8 }, single_part_planner(binhex_estimate, s), true)) {
        job.EncodeSummary();
        return;
    }
    // A length of 4294967295 still passes and one byte more is refused. The test has to come
    // before the cast to 32 bits in coder.begin, which would otherwise cut the length silently.
    if (job.input_size() > UINT32_MAX) {
        // The header record holds the data fork length in 32 bits.
        Message m;
        m.text = encode::texts::binhex_input_too_long;
        m.style = m.beep = mb_icon_stop;
        job.fail(802, m);
        job.AbortEncodeCleanup();
        job.EncodeSummary();
        return;
    }
    report_option_lines(job, "Code Type: BINHEX ", true);
    if (!open_single_output(job, ".hqx")) {
        report_unsuccessful(job);
        return;
    }
    job.out().reset_part_byte_count();

    // Has to be set before the headers, which use it for the subject and file name and offer it as
    // the descriptive name.
    state.internal_name = state.input_path.substr(0, codecs::binhex::kMaxNameLength);
    if (s.headers) {
        if (s.header_type == 1) {
            if (!write_mime_headers(job)) {
                job.EncodeSummary();
                return;
            }
        } else {
            write_standard_headers(job);
            if (s.descriptive_name && !s.repairing)
                state.internal_name = host.ask_descriptive_name(state.internal_name)
                                          .value_or(state.internal_name)
                                          .substr(0, codecs::binhex::kMaxNameLength);
        }
    }
    const std::string_view end = line_end_bytes(job.out().line_end());
    job.out().put_raw(codecs::binhex::kBanner);
    job.out().PutLineEnd(true);

    const auto finder = get_mac_finder_info(job, finder_source);
    // The banner has already been put out when the form is answered, so cancelling goes through
    // the abort cleanup instead of a plain return.
    if (!finder) {
        job.AbortEncodeCleanup();
        job.EncodeSummary();
        return;
    }
    // Cleared after write_mime_headers has read it for this file. A cancelled form returns earlier
    // and leaves it set.
    state.all_in_one_start = false;

    codecs::binhex::Encoder coder(end);
    std::string text;
    // begin delivers the opening of the coded text, which must be put out before encode_input adds
    // the file's data from the same encoder.
    coder.begin(state.internal_name, *finder, static_cast<std::uint32_t>(job.input_size()), text);
    job.out().put_counted(text);
    if (!encode_input(job, coder))
        return;
    write_closing_lines(job);
    finish_job(job);
}

} // namespace vme::binhex
