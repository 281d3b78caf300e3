/*
 * Plays an event's sound, then either shows a message box or returns a preset answer, as the
 * engine's settings decide. TellUserAndReport wraps this for the global engine and passes the text
 * to the report hook, if one is set, after the answer is known.
 */
#include "services/tell_user.h"

#include "frame/engine.h"

namespace vme {

std::string event_sound_file(Engine& e, int index)
{
    const GeneralSettings& general = e.settings.general;
    std::string wave = e.platform().profile_string(
        general.sound_section, general.sound_key_prefix + std::to_string(index), "", e.frame.ini_path);
    if (wave.empty()) {
        wave = e.platform().profile_string("sounds", "SystemDefault", "ding.wav", "win.ini");
        // A WIN.INI sound entry has the form "file,description", so the text from the comma on is
        // cut off.
        if (const auto comma = wave.find(','); comma != std::string::npos)
            wave.erase(comma);
    }
    return wave.substr(0, 255);
}

int tell_user(Engine& e, HWND owner, const std::string& text, const std::string& caption, UINT style, UINT beep,
    int sound_index, int default_answer, int level)
{
    switch (e.settings.general.sound_mode) {
    case 1:
        e.platform().message_beep(beep);
        break;
    case 2:
        e.platform().play_sound_async(event_sound_file(e, sound_index));
        break;
    default:
        break;
    }
    // With an interaction level of 1, a level 0 message returns default_answer and its text goes
    // to unshown_message; at interaction level 0 the box appears.
    if (level < e.settings.general.interact_level) {
        if (!text.empty())
            e.platform().unshown_message(owner, text, caption, style);
        return default_answer;
    }
    if (text.empty())
        return 0;
    return e.platform().message_box(owner, text, caption, style);
}

int TellUserAndReport(HWND owner, const std::string& text, const std::string& caption, UINT style, UINT beep,
    int sound_index, int default_answer, int level, int report_kind, int new_line)
{
    Engine& e = engine();
    const int answer = tell_user(e, owner, text, caption, style, beep, sound_index, default_answer, level);
    if (e.hooks.write_report)
        e.hooks.write_report(report_kind, new_line, text);
    return answer;
}

} // namespace vme
