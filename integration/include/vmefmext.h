/* VMEFMEXT: the File Manager extension of Velmora (its handshake so far).
 * Exports keep their ordinals (in brackets). The library file is
 * libvmefmext.so.
 */
#ifndef VELMORA_VMEFMEXT_H
#define VELMORA_VMEFMEXT_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* [1] remembers the main window; true only for version 1.21. */
int16_t INITFMHOOKDLL(uint16_t mainWindow, uint16_t minor, uint16_t major);
/* [3] the library's version text. */
const char* VMEFMEXTCOMPILEINFO(void);

#ifdef __cplusplus
}
#endif

#endif
