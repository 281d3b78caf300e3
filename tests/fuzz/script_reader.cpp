// The command-script reader on any bytes, walked as the runner walks a
// script: marker lines toggle the blocks, REPAIR takes the key lines after
// it, GROUP the lines up to the next GROUP. Lines that are usable fit the
// 255-character field and hold no NUL; a keyword has at most 8 characters
// and neither it nor its argument has blanks at its ends; a repair number
// is the decimal text it came from.
#include "fuzz_support.h"

#include <velmora/script_text.h>

#include <string>

namespace {

using namespace velmora;

void check_command(const ScriptCommand& command)
{
    fuzz::require(command.keyword.size() <= 8);
    fuzz::require(command.keyword.find(' ') == std::string::npos);
    fuzz::require(command.argument.empty() || (command.argument.front() != ' ' && command.argument.back() != ' '));
    const std::int32_t number = repair_number(command.argument);
    if (number != -1)
        fuzz::require(std::to_string(number) == command.argument || command.argument == "-0" || command.argument.front() == '0'
            || command.argument.rfind("-0", 0) == 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text = fuzz::text_of(data, size);
    ScriptLines lines(text);
    bool inside = false;
    std::size_t seen = 0;
    while (auto line = lines.next()) {
        ++seen;
        fuzz::require(seen <= size + 1);
        if (line->usable)
            fuzz::require(line->text.size() <= kScriptLineMax && line->text.find('\0') == std::string::npos);
        fuzz::require(line->text.find('\n') == std::string::npos);
        if (is_marker_line(line->text)) {
            inside = !inside;
            continue;
        }
        if (!inside)
            continue;
        const ScriptCommand command = split_script_command(line->text);
        check_command(command);
        switch (script_keyword(command.keyword)) {
        case ScriptKeyword::Repair: {
            const bool fix = command.argument == "FIX";
            RepairBlock block;
            while (!block.complete(fix)) {
                auto key = lines.next();
                if (!key)
                    break;
                const ScriptCommand key_line = split_script_command(key->text);
                check_command(key_line);
                block.take(key_line, key->usable);
            }
            if (block.complete(fix))
                fuzz::require(!block.file.empty() && block.size != -1 && block.csum != -1 && block.code != -1);
            break;
        }
        case ScriptKeyword::Group:
            while (auto member = lines.next())
                if (script_keyword(split_script_command(member->text).keyword) == ScriptKeyword::Group)
                    break;
            break;
        default:
            break;
        }
    }
    fuzz::require(lines.at_end());
    return 0;
}
