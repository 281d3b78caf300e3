/* VMEHOOK: the menu hook library of Velmora (its handshake so far).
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

#ifdef __cplusplus
}
#endif

#endif
