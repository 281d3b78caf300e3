/* VMHLPKEY: the help-key library of Velmora (its handshake so far).
 * Exports keep their ordinals (in brackets). The library file is
 * libvmhlpkey.so.
 */
#ifndef VELMORA_VMHLPKEY_H
#define VELMORA_VMHLPKEY_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* [3] the help context number of a help topic of the main program. */
int32_t HELPCONTEXTKEY(uint16_t topic);
/* [8] remembers the main window; for version 1.50 records exePath in
 * winhelp.ini [Files] VELMORA.EXE and answers true. */
int16_t INITHELPKEY(uint16_t mainWindow, uint16_t minor, uint16_t major, const char* exePath);
/* [9] the library's version text. */
const char* VMHLPKEYCOMPILEINFO(void);

#ifdef __cplusplus
}
#endif

#endif
