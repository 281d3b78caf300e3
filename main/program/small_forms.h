// The main program's small modal forms: the drag-and-drop prompt
// (TVMDragDrop), the job-done notices (TVMDoneF, TVMDoneShow), the name
// prompts (TALL_ONE, TZIP_NAME), the delete list (TDEL_FILE) and the About
// boxes (TAboutBox, TExtInfoBox). Each is made when needed, shown modally
// centred over the main window (or the window handed to it) and freed.
#pragma once

#include <velmora/main_core.h>

#include <win/types.h>

#include <string>

namespace velmora {

// The question sound of the forms that ask (sound option 1 a beep, 2 event 9).
void question_sound(MainCore& core);

// TVMDragDrop; true on OK, after which [Velmora] DDAction and the code
// types and options of both sections are written.
bool AskDragDropOptions(MainCore& core, HWND main);
// TVMDoneF, and TVMDoneShow (true when View Report File was chosen).
void ShowDone(MainCore& core, HWND main);
bool ShowDoneReport(MainCore& core, HWND main);
// TALL_ONE; true on OK, when the engine has the all-in-one name.
bool AskAllOneName(MainCore& core, HWND main);
// TZIP_NAME; true on OK, when the encode input path holds the archive name.
bool AskZipName(MainCore& core, HWND main);
// TDEL_FILE over `owner`: the files of the directory under the caption.
void ShowDeleteList(HWND owner, const std::string& caption, const std::string& directory);
// TAboutBox; More... opens TExtInfoBox once the About box has closed.
void ShowAboutForm(MainCore& core, HWND main);

} // namespace velmora
