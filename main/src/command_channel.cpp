/*
 * Decides what becomes of a suite command message: it is ignored, answered with a beep or carried
 * out.
 */
#include <velmora/main_core.h>

namespace velmora {

bool is_known_command(WPARAM code)
{
    switch (code) {
    case 0: case 1: case 2: case 3: case 4: case 5: case 6: case 7: case 8: case 9:
    case 10: case 11: case 12: case 13: case 14: case 15: case 16: case 17: case 18:
    case 20: case 21: case 22: case 23: case 24:
    case 30: case 31: case 32:
    case 40: case 41: case 42: case 43: case 44:
    case 50: case 60: case 71: case 72: case 90:
        return true;
    default:
        return false;
    }
}

CommandVerdict judge_command(WPARAM code, LPARAM lParam, bool hooked)
{
    // The sender is judged before the code, so an unknown code beeps only for an accepted sender.
    // FileManagerMode needs neither a hook nor kTrustedSender.
    const bool accepted = hooked || lParam == kTrustedSender || code == static_cast<WPARAM>(SuiteCommand::FileManagerMode);
    if (!accepted)
        return CommandVerdict::Ignore;
    return is_known_command(code) ? CommandVerdict::Carry : CommandVerdict::Beep;
}

} // namespace velmora
