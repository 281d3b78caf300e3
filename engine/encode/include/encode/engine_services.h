// Entry points through which the engine's other units plug into encode
// jobs: the forms, the clipboard output, hook scripts, the hook progress
// window and the report viewer window. An empty one falls back to the
// behaviour noted beside it.
#pragma once

#include "encode/encode_host.h"
#include "encode/encode_job.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vme::encode {

struct EncodeServices {
    // The "file exists" form (fallback: a Yes/No/Cancel box: overwrite, skip, cancel).
    std::function<std::optional<ExistsAnswer>(const std::string& text)> ask_file_exists;
    // The rename form in mode 0, returning a valid lower-case name (fallback: cancelled).
    std::function<std::optional<std::string>(const std::string& name)> ask_new_file_name;
    // The rename form in mode 2, at most 63 characters (fallback: the name unchanged).
    std::function<std::optional<std::string>(const std::string& name)> ask_descriptive_name;
    // The directory dialog (fallback: cancelled, the start directory stays).
    std::function<std::optional<std::string>(const std::string& title, const std::string& start)> choose_directory;
    // The descriptive text form (fallback: cancelled, nothing is written).
    std::function<std::optional<std::vector<std::string>>()> ask_description;
    // The MIME content type of a file, guessed or asked (fallback: the engine's type table and form).
    std::function<std::optional<std::string>(const std::string& name, std::span<const std::uint8_t> sample)> choose_content_type;
    // The clipboard output (fallback: none, the job fails with ERROR VME2303).
    std::function<std::unique_ptr<OutputSink>(std::uint32_t size)> open_clipboard_output;
    std::function<bool()> finish_clipboard_output;
    std::function<void()> discard_clipboard_output;
    // The hook auto-script job of a part (fallback: nothing to run).
    std::function<bool(const std::string& input, std::uint32_t part, std::uint32_t total, std::uint32_t part_bytes)> run_hook_auto_script;
    // The hook progress window (fallback: nothing shown).
    std::function<void(const std::string& name, std::uint16_t percent, std::uint16_t total)> update_hook_percent;
    // The report viewer window (fallback: Notepad).
    std::function<void(const std::string& path)> show_viewer_window;
};

// The engine's one set, kept by the engine.
EncodeServices& encode_services();

} // namespace vme::encode
