/* VMENGINE: the coding engine of Velmora.
 *
 * A shared library loaded once into the desktop; every task that calls it
 * shares one engine state and one owner window. Each export keeps its
 * ordinal (in brackets), which the library's export table `velmora_exports`
 * records for GetProcAddress.
 *
 * Strings are NUL-terminated. A returned string points into the engine's
 * own storage and stays valid until the next call that changes it.
 * Numeric setters return the old value; -1 only queries. String setters
 * return the engine's copy; "Status_Return" (any case) only queries. A
 * setter that normalises its argument (a directory's trailing backslash,
 * an extension's leading ".") writes the normalised text back into the
 * caller's string, which must then have room for 256 bytes; the returned
 * copy carries the same text.
 *
 * The library file is libvmengine.so.
 */
#ifndef VELMORA_VMENGINE_H
#define VELMORA_VMENGINE_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef uint16_t VME_HWND;

/* Code types. */
#define VME_CODE_UUE 0
#define VME_CODE_XXE 1
#define VME_CODE_USER 2
#define VME_CODE_BASE64 3
#define VME_CODE_BINHEX 4
#define VME_CODE_BTOA 5
#define VME_CODE_BOO 6
#define VME_CODE_AUTO1 7
#define VME_CODE_AUTO2 8

/* High word of the VMEINITDLL result. */
#define VME_INIT_OK 0
#define VME_INIT_BAD_VERSION 1
#define VME_INIT_NOT_A_WINDOW 2
#define VME_INIT_BAD_INI_PATH 3
#define VME_INIT_ALREADY 4

/* VMEOKFILENAME results. */
#define VME_NAME_OK 0
#define VME_NAME_DIR_MISSING 1
#define VME_NAME_BAD_NAME 2
#define VME_NAME_BAD_EXT 3

/* VMEFILESPLIT flags. */
#define VME_SPLIT_EXT 1
#define VME_SPLIT_NAME 2
#define VME_SPLIT_DIR 4
#define VME_SPLIT_WILDCARDS 8

/* VMEENABLEEMAILMODE results. */
#define VME_EMAIL_ON 0
#define VME_EMAIL_NO_RECORD 1
#define VME_EMAIL_NO_SPOOL_DIR 2

/* The e-mail/post description of an encode job: 518 bytes. */
#pragma pack(push, 1)
typedef struct EMailPostData {
    int16_t flag;      /* 0 when the encoded data carries its own MIME headers, else 1 */
    int32_t parts;     /* number of parts */
    char path[256];    /* part 1 without extension, lower case */
    char subject[256]; /* subject of part 1 */
} EMailPostData;
#pragma pack(pop)

/* ---- Encode settings ---- */
const char* VMESETENCEXTENSION(char* extension);          /* [1] "Default" or an extension */
const char* VMESETENCDIRECTORY(char* directory);          /* [2] */
int16_t VMESETENCHEADERS(int16_t flag);                   /* [3] */
int16_t VMESETENCHEADERTYPE(int16_t type);                /* [4] 0 standard, 1 MIME */
int16_t VMESETENCSINGLEFILE(int16_t flag);                /* [5] */
int16_t VMESETENCALLONEFILE(int16_t flag);                /* [6] */
void VMESETENCAOFLAG(void);                               /* [7] next encode starts an all-in-one output */
const char* VMESETENCAONAME(char* name);                  /* [8] */
int16_t VMESETENCLINECHECKSUM(int16_t flag);              /* [9] */
int16_t VMESETENCFILECHECKSUM(int16_t flag);              /* [10] */
int16_t VMESETENCNAMEFIRST(int16_t flag);                 /* [11] */
int32_t VMESETENCBYTESPERFILE(int32_t bytes);             /* [12] refused when below 1 */
int16_t VMESETENCINCLUDETABLE(int16_t flag);              /* [13] */
int16_t VMESETENCEMBLFILE(int16_t flag);                  /* [14] */
int16_t VMESETENCCODETYPE(int16_t codeType);              /* [15] */
int16_t VMESETENCFILETYPE(int16_t fileType);              /* [16] 0 CR LF, 1 CR, 2 LF */
int16_t VMESETENCDIROPTION(int16_t option);               /* [17] */
int16_t VMESETENCMODE(int16_t flag);                      /* [18] */
const char* VMESETENCMODEVALUE(char* mode);               /* [19] */
int16_t VMESETENCDESCFILENAME(int16_t flag);              /* [20] */
int16_t VMESETENCDESCRIPTION(int16_t flag);               /* [21] */
int16_t VMESETENCNUMBERINGOPT(int16_t flag);              /* [22] */
int16_t VMESETENCCONTENTTYPE(int16_t flag);               /* [23] */
int16_t VMESETENCBINHEXHDR(int16_t option);               /* [24] */
int16_t VMESETENCBTOAVERSION(int16_t version);            /* [25] */
int16_t VMEENABLEEMAILMODE(char* spoolDirectory);         /* [26] VME_EMAIL_* */
void VMESTOPENCODE(void);                                 /* [27] */

/* ---- Encode jobs ---- */
int32_t VMEENCODEFILE(int16_t toClipboard, const char* inputFile);  /* [28] JobResult */
int32_t VMEENCODETOBUF(const char* inputFile, uint16_t message);    /* [29] */
void VMEGETENCODEBUF(unsigned char* dest, uint16_t* count);        /* [30] dest: 16384 bytes */

/* ---- Decode settings and jobs ---- */
int16_t VMESETDECDUMPOPTION(int16_t flag);                /* [31] */
const char* VMESETDECDIRECTORY(char* directory);          /* [32] */
int16_t VMESETDECNAMEFIRST(int16_t flag);                 /* [33] */
int16_t VMESETDECCODETYPE(int16_t codeType);              /* [34] */
int16_t VMESETDECBASE64MODE(int16_t method);              /* [35] */
int16_t VMESETDECDIROPTION(int16_t option);               /* [36] */
int16_t VMESETDECEXTSORTOPT(int16_t flag);                /* [37] */
int16_t VMESETDECLOGDECODES(int16_t operation);           /* [38] */
void VMESTOPDECODE(void);                                 /* [39] */
void VMEQUITDECODE(void);                                 /* [40] */
int32_t VMEDECODEFILE(int16_t fromClipboard, const char* inputFile, char* outName); /* [41] outName: 256 bytes */
int32_t VMEDECODEFROMBUF(char* outName, uint16_t message);                      /* [42] */
void VMESENDDECODEBUF(const unsigned char* source, int16_t count);             /* [43] count clamped to 0..16384 */

/* ---- General settings ---- */
const char* VMESETTEMPDIRECTORY(char* directory);         /* [44] */
int16_t VMEUSECUSTOMLINE(int16_t flag);                   /* [45] */
int16_t VMECODINGLINELENGTH(int16_t length);              /* [46] a multiple of 4 from 4 to 84 */
const char* VMEALTERNATETABLE(const char* table);         /* [47] 64 distinct printable characters (+ pad) */
int16_t VMEAUTOOVERWRITE(int16_t flag);                   /* [48] */
int16_t VMEINTERACTLEVEL(int16_t level);                  /* [49] 0 High, 1 Medium, 2 Low */
int16_t VMEDOSATTRSTATUS(int16_t flag);                   /* [50] */
int16_t VMESOUNDOPTION(int16_t mode, const char* section, const char* keyPrefix); /* [51] */
int16_t VMEVIEWEROPTION(int16_t option);                  /* [52] */
void VMECLOSEUPSHOP(int16_t encode);                      /* [53] */
int16_t VMEICONWINDOW(int16_t flag);                      /* [54] */
int32_t VMESETMEMORYMODE(int16_t mode, int16_t sizeKB);   /* [55] low word old mode, high word old size */

/* ---- Services ---- */
const char* VMEMMSOUND(int16_t index);                    /* [56] */
int16_t VMETELLUSER(VME_HWND owner, const char* text, const char* caption, uint16_t style, uint16_t beep,
    int16_t soundIndex, int16_t defaultAnswer, int16_t level); /* [57] */
void VMENORMALIZEDIR(char* dir, int16_t addSlash);        /* [58] dir: 256 bytes */
int16_t VMEOKFILENAME(char* dir, const char* name, char* ext); /* [59] dir, ext: 256 bytes */
int16_t VMEFILEEXISTS(const char* path);                  /* [60] files only */
int16_t VMEFILESPLIT(const char* path, char* dir, char* name, char* ext); /* [61] buffers of 256 bytes */
int16_t VMECLOSET(int32_t file, VME_HWND owner);          /* [62] DOS file handle; 1 after a disk-write error */
int16_t VMECLOSEF(int32_t file, VME_HWND owner);          /* [63] */

/* ---- Reports and repair ---- */
int16_t VMEOPENREPORT(int16_t encode, const char* dir);   /* [64] */
int16_t VMEWRITEREPORT(int16_t kind, int16_t newLine, const char* text); /* [65] */
void VMEVIEWNOW(const char* path);                        /* [66] */
void VMEVIEWREPORT(int16_t encode);                       /* [67] */
void VMECLOSEREPORTFILES(void);                           /* [68] */
int16_t VMECREATEREPAIRSCRIPT(const char* file, int32_t size, int16_t codeType); /* [69] */
int16_t VMEEXECUTEREPAIR(const char* scriptPath, const char* fileName, int32_t size, int32_t csum, int32_t sumF,
    int16_t codeType, int16_t fix);                       /* [70] */

/* ---- Status ---- */
uint16_t VMEGETPERCENTDATA(void);                         /* [71] */
const char* VMEGETINPUTFILEDATA(void);                    /* [72] */
const char* VMEGETOUTPUTFILEDATA(void);                   /* [73] */
void VMESETTOTALJOBPERCENT(int16_t useCaller, uint16_t percent); /* [74] */
const char* VMEGETDONETEXT(void);                         /* [75] */
int16_t VMEGETUPDATEINFO(char* title);                    /* [76] title: 256 bytes */
void VMEGETEMAILPOSTDATA(EMailPostData* data);            /* [77] */
int16_t VMESETEMAILPOSTDATA(const EMailPostData* data);   /* [78] */
const char* VMENGINECOMPILEINFO(void);                    /* [79] */

/* ---- Hook progress window and paste target ---- */
int16_t VMECREATEHOOKWND(void);                           /* [80] */
void VMEDESTROYHOOKWND(void);                             /* [81] */
void VMEUPDATEHOOKTITLE(const char* text);                /* [82] */
void VMEUPDATEHOOKPERCENT(const char* name, uint16_t filePercent, uint16_t jobPercent); /* [83] */
int16_t VMEHOOKCLPBDAPP(VME_HWND target, uint16_t pasteCommand); /* [84] */

/* ---- Frame ---- */
void VMEINITVARIABLES(void);                              /* [85] */
int32_t VMEINITDLL(VME_HWND owner, uint16_t progressMessage, uint16_t minor, uint16_t major, const char* iniPath); /* [86] */
int32_t VMEQUERYDLLOWNER(int32_t newOwner);               /* [87] */
void VMERESETDLL(int32_t owner);                          /* [88] */

#ifdef __cplusplus
}
#endif

#endif
