// The one message routine of the programs that load the engine, and the
// wave file of an event.
#pragma once

#include <win/types.h>

#include <string>

namespace vme {

class Engine;

// The event's sound first, always; then the box when `level` is not below
// the interaction level, else `default_answer` without a box.
int tell_user(Engine& engine, HWND owner, const std::string& text, const std::string& caption, UINT style, UINT beep,
    int sound_index, int default_answer, int level);

// VMETELLUSER, then the same text into the open report of `report_kind`
// (1 encode, else decode) with or without a line end.
int TellUserAndReport(HWND owner, const std::string& text, const std::string& caption, UINT style, UINT beep,
    int sound_index, int default_answer, int level, int report_kind, int new_line);

// The wave file of sound index `index`: [section] prefix+index of the
// settings file, else the first item of WIN.INI [sounds] SystemDefault.
std::string event_sound_file(Engine& engine, int index);

} // namespace vme
