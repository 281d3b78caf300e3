/* VMEFMEXT: the File Manager extension of Velmora. File Manager loads it
 * from winfile.ini [AddOns] and shows its popup "V&elmora"; the popup's
 * commands reach the main program as WM_SUITECOMMAND, the selection of
 * File Manager as a JobList (codes 42 to 44) or as a 260-byte shareable
 * block holding one path (code 41). The main window is checked alive
 * before each post; when it has gone, a command says so, and UnHook and
 * Exit still take the menu out of File Manager.
 *
 * A shared library loaded once into the desktop; its state is one record
 * that every task shares. Exports keep their ordinals (in brackets). The
 * library file is libvmefmext.so.
 */
#ifndef VELMORA_VMEFMEXT_H
#define VELMORA_VMEFMEXT_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* [1] remembers the main window; true only for version 1.21. */
int16_t INITFMHOOKDLL(uint16_t mainWindow, uint16_t minor, uint16_t major);
/* [2] takes the extension out of File Manager from the main program's side
 * (the winfile.ini keys deleted, File Manager reloads its extensions) and
 * tells the main window to unhook (code 21). */
void UNLOADFMHOOKDLL(void);
/* [3] the library's version text. */
const char* VMEFMEXTCOMPILEINFO(void);
/* [4] File Manager's extension procedure (FMEVENT_LOAD, FMEVENT_UNLOAD,
 * FMEVENT_HELPSTRING and the popup's commands). */
int32_t FMEXTENSIONPROC(uint16_t fileManager, uint16_t message, int32_t lParam);
/* [6] reaches the main program (code 40 with the File Manager window),
 * starting winfile.ini [Settings] velmora.exe with the argument
 * Velmora_Engine_Extension when it does not run. */
int16_t VMEFMEXT_6(uint16_t fileManager);

#ifdef __cplusplus
}
#endif

#endif
