/* VMEHOOK: the menu hook library of Velmora, the registry of the mail and
 * news daemon's windows and the writer of its spool jobs. It grafts the
 * suite's menu into another program's menu bar and turns the choices made
 * there into WM_SUITECOMMAND messages to the main program, shows the
 * suite's work state in that menu (or in File Manager's, or through the
 * floating menu) and opens the engine's hook progress window while a
 * coding job runs.
 *
 * A shared library loaded once into the desktop; its state is one record
 * that every task shares. Exports keep their ordinals (in brackets),
 * recorded in the library's export table `velmora_exports`.
 * The library file is libvmehook.so.
 */
#ifndef VELMORA_VMEHOOK_H
#define VELMORA_VMEHOOK_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* [14] true only for version 4.11; otherwise the version message, false. */
int16_t INITHOOKDLL(uint16_t mainWindow, uint16_t minor, uint16_t major);
/* [15] the library's version text. */
const char* VMEHOOKCOMPILEINFO(void);
/* [13] whether the next menu hook installs the window-procedure hook too. */
void USEDOUBLEHOOKS(int16_t on);

/* ---- The menu hook (mode 0) ---- */
/* [8] hooks the target window's program: its menu bar gets the suite's
 * popup (identifiers from range 0, 1 or 2). A hook already in place is
 * removed first. False when the target has no menu or a hook fails. */
int16_t INSTALLHOOK(uint16_t mainWindow, uint16_t targetWindow, uint16_t range);
/* [9] takes the popup out of the target's menu bar (when the target still
 * exists) and removes the hooks. */
void REMOVEHOOK(void);
/* [7] whether a mode is installed; *window := the hooked window, else 0. */
int16_t HOOKEDINTOWND(uint16_t* window);
/* [39] the menu resource, identifiers, the target's Edit commands and the title. */
void CHOOSEMENURANGE(uint16_t range);
/* [36] the position of the suite's entry in the target's menu bar,
 * grafting it when missing, or taking it out (remove); -1 when none. */
int16_t VMMENUPOS(int16_t remove);
/* [37] WH_GETMESSAGE hook; [38] WH_CALLWNDPROC hook. */
int32_t MHOOKPROC1(int code, uint16_t wParam, int32_t lParam);
int32_t MHOOKPROC2(int code, uint16_t wParam, int32_t lParam);

/* ---- Work states and menu marks ---- */
/* [5] 0 coding, 1 idle, 2 file sort, 3 ZIP program, 4 command script. */
void WORKHOOKMENU(uint16_t state);
/* [4] the check marks of Auto E-Mail/Post and Tandrel First, and which
 * of Insert, Selected Text and All Text the target can serve. */
void UPDATEHOOKMENUMARKS(int16_t autoMailPost, int16_t sorterFirst);
/* [10] File Manager mode (1); [11] back to mode 0; [12] floating menu mode (2). */
int16_t INSTALLEXTENSION(uint16_t mainWindow, uint16_t fileManager);
void REMOVEEXTENSION(void);
int16_t INSTALLFLOATMENU(uint16_t mainWindow);

/* ---- The daemon's windows (slots 0 queue daemon, 1 address-book editor,
 * 2 address selection, 3 server test; a slot above 3 is ignored by the
 * setters and gives 0 from the getters and the starter) ---- */
/* [20] the daemon window of a slot. */
void REGISTEREPDHANDLE(uint8_t slot, uint16_t window);
/* [21] clears the slot and posts EpdNotifyMessage (WM_USER+4, wParam the
 * slot) once to its live callback window, which is then cleared. */
void UNREGISTEREPDHANDLE(uint8_t slot);
/* [22] */
uint16_t GETEPDHANDLE(uint8_t slot);
/* [23] the window that hears when the slot's daemon window goes. */
void SETEPDCBHANDLE(uint8_t slot, uint16_t window);
/* [24] */
uint16_t GETEPDCBHANDLE(uint8_t slot);
/* [25] whether the daemon VMESOCK can be started. */
int16_t VMESOCKEXISTS(void);
/* [26] wakes the queue daemon (slot 0) or brings a running role to the
 * front, else starts VMESOCK with "slot args"; false when it cannot. */
int16_t EXECUTEVMESOCK(uint8_t slot, const char* args);
/* [27] closes the editor and the address selection; the queue daemon's window. */
uint16_t CLOSEEPDWINDOWS(void);
/* [28] the count of running daemon instances, never below 0. */
int16_t EPDINSTANCE(int16_t delta);
/* [29] store: keeps text (at most 255 characters); else copies it into
 * text, a buffer of 256 bytes. */
void HANDLEPASSTHRUDATA(int16_t store, char* text);

/* ---- Spool jobs: .MQD queue record, .RCP recipient records, .EHF/.PHF
 * message headers beside the job's .DAT ---- */
/* [30] the texts of the records whose kind shares a bit with mask, joined
 * by ","; dest holds 65528 bytes and gets whole items only. */
char* LOADRCPDATA(uint16_t mask, const char* rcpFile, char* dest);
/* [31] one pending record of kind per item of the comma-separated list. */
void SAVERCPDATA(uint16_t kind, const char* rcpFile, const char* list);
/* [32] action 1 e-mail, 2 news, 3 both: writes the header file(s), then the
 * .MQD when missing; a failure removes what it wrote and the directory's
 * jobs without header. */
int16_t CREATEEPHEADER(uint16_t action, const char* dataFile, const char* iniFile);
/* [33] removes every job without header file, then the directory when empty. */
void CLEANUPSPOOLDIR(const char* dir);
/* [34] the number of .MQD files (queued jobs) in dir. */
int32_t EPDSPOOLCOUNT(const char* dir);

#ifdef __cplusplus
}
#endif

#endif
