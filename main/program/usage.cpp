/*
 * Decides whether a command line asks for help and supplies the text to print. Neither function
 * prints anything, ends the program or keeps state, so the caller tests the arguments first and
 * then does both itself.
 */
#include "usage.h"

#include <cstring>

namespace velmora {

// Looks for the two help words at every position, so "velmora a.uue -h" also counts as a request
// for help. The comparison is exact and case-sensitive: "-H" and "-help" are not recognized, nor
// is "./-h", which can still name a file.
bool asks_for_usage(int argc, char** argv)
{
    // Starts at 1 because argv[0] is the program's own name; null entries are skipped, as strcmp
    // must not be given one.
    for (int i = 1; i < argc; ++i)
        if (argv[i] && (std::strcmp(argv[i], "-h") == 0 || std::strcmp(argv[i], "--help") == 0))
            return true;
    return false;
}

// Returns a string literal with static lifetime: the caller must not free or change it.
const char* usage_text()
{
    // The USAGE delimiter is needed because the text itself contains a closing parenthesis
    // followed by a quote, after "(not shown)", which would end a plain raw string there.
    // Backslashes stand as written, and line breaks and indentation are printed exactly as they
    // appear. The exit codes listed have to stay in step with what the program returns.
    return R"USAGE(Usage: velmora [SETTINGS_DIR/] FILE...
       velmora [SETTINGS_DIR/] @LISTFILE
       velmora -RESETVELMORA
       velmora -h | --help

Encodes each FILE, or decodes it when its extension is one of the decode
extensions. A first word ending in "/" (or "\") names the directory that
holds the velmora.ini to use; without it $VelmoraINI names that directory,
else velmora.ini sits in C:\WINDOWS. @LISTFILE names a file with one file
name a line (the name ends at the first blank). -RESETVELMORA asks a
running velmora to reset its settings.

A first start becomes the desktop; a later start hands its files to it,
waits for their batch and ends with its status (a settings directory it
names is not used: the running one's settings are).

velmora.ini, the keys a command line needs:
  [Encode] CodeType     0 UU, 1 XX, 2 user table, 3 Base64, 4 BinHex, 5 btoa, 6 BOO
  [Encode] HeaderType   1 with MIME headers (Base64)
  [Decode] CodeType     7 UU (default, with detection of the others by their
                        marker lines), 8 XX, 9 user table, 10 Base64,
                        11 BinHex, 12 btoa, 13 BOO, 14 and 15 automatic
  [Decode] BASE64Method 1 raw Base64 without MIME headers
  [Decode] DecExtNum, Ext1=.UUE, Ext2=.EML ...  the extensions that decode
                        (at most 4 characters with the dot; DecExtNum=0
                        takes the built-in list)
  [Encode] / [Decode] DirOption  0 beside the input, 2 into Directory
  [Encode] / [Decode] Directory  the output directory (DOS path, "\" at the end)
  [Velmora] MemorySwapMode=1     needed for inputs over 16 MB
  [Velmora] InteractiveMode      0 High, 1 Medium, 2 Low: messages below the
                        level are not shown (they still go to standard
                        error, marked "(not shown)")
  [Velmora] CloseWhenDone=1      end after the batch
  [Velmora] CreateReportFile=1   reports vm_e_NNN.rpt / vm_d_NNN.rpt in the
                        output directory

Environment:
  VELMORA_ROOT     the directory that is drive C: (default ~/.velmora/c); Z: is /
  VELMORA_ANSWERS  an answer script for message boxes and forms, a line each:
                     box caption="Velmora" text="exists" answer=Yes
                     form name="TALL_ONE" answer=OK field.AllTheFilesName="all.uue"
                   Without a display and without it, boxes take their default
                   button and print to standard error, and velmora ends after
                   its batch as CloseWhenDone does.
  VelmoraINI       the directory of velmora.ini

SIGINT or SIGTERM stops the batch as Quit does (a part being written is
finished or removed); a second SIGINT ends at once and removes the file
being written.

Exit status:
  0  every job succeeded
  1  a job failed (an engine error, a decode warning, a refused input or
     output directory), or the desktop could not be reached
  2  the command line could not be used (settings directory, list file),
     or no files were named and nobody can use the window
  3  no files were processed ("No Files Processed!", an empty list file)
  4  a decoded input held no encoded data
  5  the run was stopped (Quit, SIGINT, SIGTERM)
  6  a second start could not learn the status of its batch
)USAGE";
}

} // namespace velmora
