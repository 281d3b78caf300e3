// Entry points through which the engine's other units plug into decode
// jobs: the forms, the clipboard and repair scripts. An empty one falls back to the behaviour noted beside it.
#pragma once

#include <decode/decode_engine.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace vme::decode {

struct DecodeServices {
    // The "file exists" form: kExistsOverwrite, kExistsRename, kExistsSkip or
    // kExistsCancel (fallback: a Yes/No/Cancel box: overwrite, skip, cancel).
    std::function<int(const std::string& text)> ask_file_exists;
    // The file-name form (fallback: the name unchanged).
    std::function<std::optional<std::string>(const std::string& name)> ask_file_name;
    // The directory dialog (fallback: cancelled).
    std::function<std::optional<std::string>(const std::string& caption, const std::string& start)> choose_directory;
    // The form that asks for the next part file (fallback: cancelled).
    std::function<std::optional<std::string>(const std::string& directory)> ask_next_file;
    // Clipboard text in and out (fallback: no text; nothing put).
    std::function<std::optional<std::string>()> clipboard_text;
    std::function<std::optional<std::string>()> peek_clipboard_text;   // quiet: no box, no error
    std::function<void(const std::string& text)> put_on_clipboard;
    // A REPAIR CREATE script (fallback: VMECREATEREPAIRSCRIPT when the
    // library has it, else none).
    std::function<void(const std::string& output_path, std::uint32_t offset, int code_type)> create_repair_script;
};

// The engine's set, and the engine's decode engine.
DecodeServices& decode_services();
DecodeEngine& library_decode_engine();

} // namespace vme::decode
