// Names of the output parts of the UU, XX and user-table encoder and the
// EMBL letter series.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vme::encode {

// The extension of encoded output: the configured one in lower case, or
// for "Default" (any case) the code type's own.
std::string output_extension(std::string_view configured, std::uint16_t code_type);

enum class PartNaming {
    Single,            // one output: the output name
    NumberInName,      // manual01.uue .. manual12.uue
    NumberInExtension, // manual.001 .. manual.012
    Embl,              // base.uaa, base.uab, ...
};

struct PartNameRequest {
    std::string base_name;       // name without extension
    std::string extension;       // with its dot
    std::uint32_t part { 1 };
    std::uint32_t total { 1 };
    PartNaming naming { PartNaming::Single };
    std::string embl_extension { ".uaa" }; // the EMBL extension of this part
};

// The file name of one part: name + extension.
std::string part_file_name(const PartNameRequest& request);

// The EMBL letter counters: first and second letter of ".u??", 1..26.
class EmblLetters {
public:
    // The extension of the current part, ".uaa" at the start.
    std::string extension() const;
    // The second counter grows; after 26 it becomes 1 and the first grows.
    void advance();
    // The letter of the second counter, as in "begin part b base.uab".
    char second_letter() const { return static_cast<char>('a' + m_second - 1); }

private:
    int m_first { 1 };
    int m_second { 1 };
};

// The letter that ends every EMBL line: "z" at the start of each job,
// counting down and wrapping from "a" to "z".
class EmblLineLetter {
public:
    char take()
    {
        const char c = m_letter;
        m_letter = m_letter == 'a' ? 'z' : static_cast<char>(m_letter - 1);
        return c;
    }

private:
    char m_letter { 'z' };
};

} // namespace vme::encode
