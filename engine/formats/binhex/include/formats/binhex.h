// BinHex 4.0 (code type 4): the encode pass, always one part, with the
// Finder information from the built-in default or the THQXMAC_INFO form, and
// the decode pass.
#pragma once

#include "formats/mac_finder.h"

#include <decode/decode_session.h>
#include <encode/encode_job.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace vme::binhex {

// Where the encode pass takes the Finder information from.
struct FinderSource {
    // VMESETENCBINHEXHDR: 1 asks for the Finder information with the form.
    std::function<int()> header_option = [] { return 0; };
    // The engine library's directory with its backslash (where macappfc.dat is).
    std::function<std::string()> engine_directory = [] { return std::string(); };
    // File access for macappfc.dat; null: the built-in entries, never rewritten.
    std::shared_ptr<mac::DataFiles> data_files;
    // Shows THQXMAC_INFO; empty: the form answers OK with what it shows.
    mac::FormPresenter present_form;
    // Runs THQXMAC_INFO as a window of its own over the form's logic; when
    // set it is used instead of present_form.
    std::function<mac::FinderInfoChoice(mac::MacInfoForm&, const std::string& input_file_name)> run_form;
};

// Encodes the job's input in the encode job's frame; `free_memory` is what
// the platform reports free (the pass needs its output buffer).
void encode_binhex(encode::EncodeJob& job, std::uint64_t free_memory, const FinderSource& finder);

// The estimate of the encoded size (the report's "Approximate Encoded File Size").
std::uint64_t binhex_estimate(const encode::JobSettings& settings, std::uint64_t size);

// Decodes the session's input as BinHex text; the pass needs 16384 bytes of
// the `free_memory` for its buffer.
void decode_binhex(decode::DecodeSession& session, std::uint64_t free_memory);

} // namespace vme::binhex
