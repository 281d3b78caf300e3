/* VMHLPKEY: the help-key library of Velmora. The help viewer loads it from
 * the macros of the suite's help file, whose opening (HELPINIT) makes sure
 * the main program runs; the main program translates its help topics into
 * help context numbers with it and records its own path in winhelp.ini
 * [Files] VELMORA.EXE, from which the library starts it.
 *
 * A shared library loaded once into the desktop; its state is one record
 * that every task shares. Exports keep their ordinals (in brackets). The
 * library file is libvmhlpkey.so.
 */
#ifndef VELMORA_VMHLPKEY_H
#define VELMORA_VMHLPKEY_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* [1] the help file opens (helpWindow: the viewer): true when it is the
 * first opening and the main program runs or has been started. Help-file
 * format "u=uuS". */
int16_t HELPINIT(uint16_t word, uint16_t helpWindow, const char* pointer);
/* [3] the help context number of a help topic of the main program. */
int32_t HELPCONTEXTKEY(uint16_t topic);
/* [7] the help file's version text. */
const char* GETHELPVERSION(void);
/* [8] remembers the main window; for version 1.50 records exePath in
 * winhelp.ini [Files] VELMORA.EXE (a path over 255 characters is not
 * written) and answers true. */
int16_t INITHELPKEY(uint16_t mainWindow, uint16_t minor, uint16_t major, const char* exePath);
/* [9] the library's version text. */
const char* VMHLPKEYCOMPILEINFO(void);
/* [12] true when the main program runs (its window still exists) or has
 * been started with the argument Velmora_Help_Key and made its handshake. */
int16_t VMHLPKEY_12(void);

#ifdef __cplusplus
}
#endif

#endif
