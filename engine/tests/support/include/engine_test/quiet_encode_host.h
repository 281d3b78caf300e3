// The part of an encode host that whole-job tests leave alone: the suite's
// services (updates, suite commands, hooks, clipboard and data buffer
// outputs, INI strings) do nothing, the current directory is "c:\", every
// existing output is overwritten. Files, messages and the report are the
// test host's own.
#pragma once

#include <encode/encode_host.h>

#include <functional>
#include <optional>
#include <string>

namespace engine_test {

class QuietEncodeHost : public vme::encode::EncodeHost {
public:
    bool report_on() override { return true; }
    void question_sound() override { }
    std::string current_directory() override { return "c:\\"; }
    void set_current_directory(const std::string&) override { }
    std::optional<vme::encode::ExistsAnswer> ask_file_exists(const std::string&) override
    {
        return vme::encode::ExistsAnswer::Overwrite;
    }
    // The rename form's answer: descriptive_name when set, else the name unchanged.
    std::optional<std::string> ask_descriptive_name(const std::string& name) override
    {
        return descriptive_name ? descriptive_name : std::optional<std::string>(name);
    }
    std::optional<std::string> choose_directory(const std::string&, const std::string&) override { return std::nullopt; }
    void post_engine_update() override { }
    void pump_messages() override
    {
        if (on_pump)
            on_pump();
    }
    void send_suite_command(std::uint16_t, std::int32_t) override { }
    void update_hook_percent(const std::string&, std::uint16_t, std::uint16_t) override { }
    std::unique_ptr<vme::encode::OutputSink> open_clipboard_output(std::uint32_t) override { return nullptr; }
    bool finish_clipboard_output() override { return false; }
    void discard_clipboard_output() override { }
    std::unique_ptr<vme::encode::OutputSink> open_data_buffer_output() override { return nullptr; }
    bool run_hook_auto_script(const std::string&, std::uint32_t, std::uint32_t, std::uint32_t) override { return true; }
    void delete_hook_script_data() override { }
    std::string ini_string(const std::string&, const std::string&, const std::string& fallback) override { return fallback; }

    std::optional<std::string> descriptive_name;
    std::function<void()> on_pump; // called on every pump
};

} // namespace engine_test
