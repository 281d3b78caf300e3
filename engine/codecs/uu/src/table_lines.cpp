/*
 * Splits a code table into two lines of characters and joins two such words back into a table,
 * taking the pad from the first character.
 */
#include "codecs/uu.h"

namespace codecs::uu {

std::array<std::string, 2> TableLines(const CodeTable& table, bool blank_as_backquote)
{
    std::string_view characters = table.characters();
    std::array<std::string, 2> lines { std::string(characters.substr(0, 32)), std::string(characters.substr(32)) };
    if (blank_as_backquote && lines[0].front() == ' ')
        lines[0].front() = '`';
    return lines;
}

TableRead ReadTableWords(std::string_view first_word, std::string_view second_word)
{
    TableRead read;
    std::string characters;
    std::size_t n = first_word.size() > kCodeCount ? 0 : first_word.size();
    // 31 characters are taken as a first line whose blank was lost, so a backquote brings it back
    // to 32.
    if (n == 31)
        characters = "`" + std::string(first_word);
    else
        characters = first_word.substr(0, n);
    read.count = characters.size();
    if (read.count > 0 && read.count < kCodeCount) {
        read.used_second_line = true;
        // 32 and 33 characters are not joined, yet the count below still reports 65.
        if (read.count + second_word.size() < kCodeCount + 1)
            characters += second_word;
        read.count += second_word.size();
    }
    if (read.count != kCodeCount || characters.size() != kCodeCount)
        return read;
    // The pad is read before the backquote becomes a blank; the other way round the pad would be a
    // blank.
    char pad = characters.front();
    if (pad == '`')
        characters.front() = ' ';
    read.table = CodeTable::User(characters, pad);
    return read;
}

}   // namespace codecs::uu
