/*
 * Most engine calls become a line of text, the name with its arguments in brackets, and go into
 * one shared list, so a test can check what was called and in what order. Report lines and message
 * boxes go to lists of their own. Flags and texts are also stored, so a later query gets what an
 * earlier call set. The settings helpers at the end build a temporary directory, hand it out as a
 * Z: path and compare single keys of the settings file.
 */
#include "recording_engine.h"

#include <win/messages.h>

#include <test_support/files.h>

namespace velmora::testing {

// Only position 0 is tried, so a name inside an argument does not match. An empty prefix returns
// the whole list, and the order of the calls is kept.
std::vector<std::string> RecordingEngine::calls_named(const std::string& prefix) const
{
    std::vector<std::string> found;
    for (const auto& call : calls)
        if (call.rfind(prefix, 0) == 0)
            found.push_back(call);
    return found;
}

// A value of -1 only asks: it is recorded but stores nothing. The result is the value before the
// call, so setting 3 on an unset flag returns 0, and asking with -1 then returns 3.
std::int16_t RecordingEngine::set(EngineFlag flag, std::int16_t value)
{
    calls.push_back(std::string(engine_flag_name(flag)) + "(" + std::to_string(value) + ")");
    const std::int16_t old = flags.count(flag) ? flags[flag] : 0;
    if (value != -1)
        flags[flag] = value;
    return old;
}

std::string RecordingEngine::set(EngineText text, const std::string& value)
{
    calls.push_back(std::string(engine_text_name(text)) + "(" + value + ")");
    // This word asks for the stored text instead of replacing it; a text that was never set reads
    // as empty. Any other value comes back as it was given, unlike a flag, which returns its old
    // value.
    if (value == "Status_Return")
        return texts[text];
    texts[text] = value;
    return value;
}

std::int32_t RecordingEngine::set_bytes_per_file(std::int32_t bytes)
{
    calls.push_back("VMESETENCBYTESPERFILE(" + std::to_string(bytes) + ")");
    // The answer does not depend on the request, so only the recorded call shows what was asked
    // for.
    return 60000;
}

std::int16_t RecordingEngine::sound_option(std::int16_t mode, const std::string& section, const std::string& prefix)
{
    calls.push_back("VMESOUNDOPTION(" + std::to_string(mode) + "," + section + "," + prefix + ")");
    const std::int16_t old = sound;
    if (mode != -1)
        sound = mode;
    return old;
}

std::int32_t RecordingEngine::set_memory_mode(std::int16_t mode, std::int16_t size_kb)
{
    calls.push_back("VMESETMEMORYMODE(" + std::to_string(mode) + "," + std::to_string(size_kb) + ")");
    return 256 << 16;
}

std::int32_t RecordingEngine::encode_file(bool clipboard, const std::string& input)
{
    calls.push_back("VMEENCODEFILE(" + std::to_string(clipboard) + "," + input + ")");
    // The call is already recorded when the hook runs, so a stop made inside the job stands after
    // its VMEENCODEFILE line.
    return on_encode ? on_encode(input) : 0;
}

std::int32_t RecordingEngine::decode_file(bool clipboard, const std::string& input, std::string& output_name)
{
    calls.push_back("VMEDECODEFILE(" + std::to_string(clipboard) + "," + input + ")");
    if (on_decode)
        return on_decode(input, output_name);
    // Without a hook the output name is emptied, so the caller cannot keep a name from an earlier
    // job.
    output_name.clear();
    return 0;
}

bool RecordingEngine::open_report(bool encode, const std::string& directory)
{
    calls.push_back("VMEOPENREPORT(" + std::to_string(encode) + "," + directory + ")");
    return report_opens;
}

bool RecordingEngine::write_report(std::int16_t kind, bool, const std::string& text)
{
    report_lines.emplace_back(kind, text);
    return true;
}

int RecordingEngine::tell_user(const TellUser& message)
{
    told.push_back(message);
    if (on_tell)
        on_tell(message);
    // The map is walked in sorted order, so when two fragments occur in the text the one that
    // sorts first decides. The lookup comes after on_tell, which can therefore still add the
    // answer for this same box.
    for (const auto& [fragment, answer] : answers)
        if (message.text.find(fragment) != std::string::npos)
            return answer;
    // Unanswered boxes take their default, as a box below the interaction level does.
    return message.default_answer;
}

// A null pointer skips its part. The result is 2 for a bad name and 3 for a bad extension, and 3
// wins when both are bad. The directory gets its backslash even then; a good extension comes back
// with one leading dot, so "b64" becomes ".b64".
std::int16_t RecordingEngine::ok_file_name(std::string* dir, const std::string* name, std::string* ext)
{
    const auto plain = [](const std::string& s) { return s.find_first_of("*?.\\:/ ") == std::string::npos; };
    std::int16_t result = 0;
    if (dir && !dir->empty() && dir->back() != '\\')
        *dir += '\\';
    if (name && (name->empty() || name->size() > 8 || !plain(*name)))
        result = 2;
    if (ext && !ext->empty()) {
        std::string bare = (*ext)[0] == '.' ? ext->substr(1) : *ext;
        if (bare.size() > 3 || !plain(bare))
            result = 3;
        else
            *ext = "." + bare;
    }
    return result;
}

std::string RecordingEngine::file_extension(const std::string& path)
{
    // Stopping at a backslash too keeps a dot in a directory name out: "C:\A.B\FILE" has no
    // extension, while "two.dots.uue" gives ".uue".
    const auto dot = path.find_last_of(".\\");
    if (dot == std::string::npos || path[dot] != '.')
        return {};
    return path.substr(dot);
}

bool RecordingPort::was_posted(UINT message, WPARAM wParam) const
{
    for (const auto& [m, w] : posted)
        if (m == message && w == wParam)
            return true;
    return false;
}

TempSettings::TempSettings()
{
    // Drive C: (and WIN.INI in its Windows directory) lives in here too.
    std::filesystem::create_directories(m_dir.path() / "c");
    ::setenv("VELMORA_ROOT", (m_dir.path() / "c").c_str(), 1);
}

std::string TempSettings::dos_directory() const
{
    std::string dos = "Z:" + m_dir.path().string() + "/";
    for (auto& c : dos)
        if (c == '/')
            c = '\\';
    return dos;
}

void TempSettings::write(const std::string& text) const
{
    m_dir.write("velmora.ini", text);
}

std::string TempSettings::read() const
{
    return test_support::read_file(m_dir.path() / "velmora.ini");
}

void expect_ini_keys(const SettingsFile& file, const IniKeys& keys)
{
    for (const auto& [name, value] : keys) {
        // The name is cut at its first dot, so a key may hold further dots but a section may not.
        const auto dot = name.find('.');
        const std::string section = name.substr(0, dot);
        const std::string key = name.substr(dot + 1);
        if (value == "<none>")
            EXPECT_FALSE(file.has_key(section.c_str(), key.c_str())) << name;
        else
            EXPECT_EQ(file.read_text(section.c_str(), key.c_str(), "<none>"), value) << name;
    }
}

} // namespace velmora::testing
