/*
 * Builds the text of a clipboard error from its code, looking it up in a short table of the codes
 * that differ from the general encoding message.
 */
#include "clipboard_messages.h"

namespace vme::clipboard::messages {

namespace {

    constexpr const char* kUnreadableFormat = "Velmora cannot read the Clipboard data format...";
    constexpr const char* kCannotAccess = "Cannot access Clipboard...operation cancelled...";
    constexpr const char* kProblemEncoding = "Problem encoding to Clipboard...operation cancelled...";

    struct CodeText {
        int code;
        const char* text;
    };
    constexpr CodeText kTexts[] = {
        { 2300, kUnreadableFormat },
        { 2301, kCannotAccess },
        { 2307, kCannotAccess },
        { 2308, kCannotAccess },
    };

} // namespace

std::string error_text(int code)
{
    // A code without a table entry keeps this text, so 2302 to 2306 all read as an encoding
    // problem.
    const char* what = kProblemEncoding;
    for (const CodeText& entry : kTexts)
        if (entry.code == code)
            what = entry.text;
    return "ERROR VME" + std::to_string(code) + ": " + what;
}

} // namespace vme::clipboard::messages
