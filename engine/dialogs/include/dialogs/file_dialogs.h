// The engine's file-name and overwrite dialogs: the rename form in its six
// modes, the "output file exists" form, and the runners the coders call.
// Every form is centred over the engine's owner window. On a headless
// desktop the answer script answers them by name:
//   form name="TFILE_RENAME" answer=OK field.id_DescName="data.txt"
//     (buttons OKBtn, CancelBtn and, where shown, id_Browse)
//   form name="TFILE_EXISTS" answer=Overwrite   (Overwrite, Rename, SkipFile, CancelBtn)
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vme::dialogs {

// The rename form's modes.
enum class RenameMode : int {
    Rename = 0,          // a new name for an existing output file
    Select = 1,          // a name with an optional directory, with browsing
    Descriptive = 2,     // a descriptive name for an encoded header, at most 63 characters
    RepairTemplate = 3,  // the intact copy of a file to repair
    RepairTarget = 4,    // the damaged file
    RepairData = 5,      // the repair data file
};

// Answers of the "output file exists" form.
inline constexpr int kExistsOverwrite = 20;
inline constexpr int kExistsRename = 21;
inline constexpr int kExistsSkip = 22;
inline constexpr int kExistsCancel = 2;

// The text a name splits into: base and extension at the first dot of the
// name part (the extension keeps its dot).
struct SplitName {
    std::string directory; // up to and with the last backslash (else the last colon); may be empty
    std::string base;
    std::string extension;
};
SplitName SplitTypedName(std::string_view text);

// Shows the rename form once in `mode`, starting from `text`; the edit's
// text after OK, nothing after Cancel.
std::optional<std::string> RunRenameForm(RenameMode mode, const std::string& text);

// The rename form in `mode` (the coders pass 0) until a valid DOS name is
// entered: true with name = that name in lower case; false on Cancel with
// name unchanged. A name longer than maxLength asks again.
bool AskNewFileName(int mode, std::string& name, int maxLength);

// Mode 1: a name, optionally with a directory. True with name = the name
// in lower case and dir = the directory (absolute, lower case, with its
// backslash): the typed one when it exists (dirChanged true), else the
// current one. The current directory is not changed. False on Cancel.
bool AskFileNameWithDir(bool& dirChanged, std::string& name, std::string& dir);

// Modes 3, 4, 5: true with name = the text in lower case after OK; no check.
bool AskFileName(int mode, std::string& name, int maxLength);

// Mode 2: the descriptive name, at most 63 characters; nothing on Cancel.
std::optional<std::string> AskDescriptiveName(const std::string& name);

// The "output file exists" form with `text` in its panel: 20, 21, 22 or 2.
int AskFileExists(const std::string& text);

} // namespace vme::dialogs

namespace vme::dialogs {

// Puts these forms and the directory dialog behind the encode and decode
// jobs' questions (the rename form, "output file exists", the directory
// chooser, the next part file, the descriptive name).
void BindEngineDialogs();

} // namespace vme::dialogs
