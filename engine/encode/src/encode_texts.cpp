/*
 * Builds the error texts for encode inputs and report files. The family functions start with a
 * code made from the encoder family and a fault number, matching what EncodeJob::input_check
 * records: an empty input in family 10 reads VME1001 and is stored as 1001.
 */
#include "encode/encode_texts.h"

#include <cstdio>

namespace vme::encode::texts {

namespace {

    // "ERROR VME1000" for family 10, number 0.
    std::string error_code(int family, int number)
    {
        // The remainder keeps a family of 100 or more to two digits, so 123 gives 23; the fault
        // numbers used here are single digits padded with a zero.
        char code[24];
        std::snprintf(code, sizeof code, "ERROR VME%02d%02d", family % 100, number);
        return code;
    }

    std::string quoted(std::string_view name) { return "\"" + std::string(name) + "\""; }

} // namespace

std::string input_access_fault(std::string_view path)
{
    return "ERROR VME0903: Can't access encode input file: " + quoted(path);
}

std::string too_many_reports(char kind_letter)
{
    return std::string("ERROR VME1700: Too many RPT files...overwriting file VM_") + kind_letter + "_999.RPT...";
}

std::string family_input_access_fault(int family, std::string_view path)
{
    return error_code(family, 0) + ": Can't access encode input file: " + quoted(path);
}

std::string family_input_empty(int family, std::string_view path)
{
    return error_code(family, 1) + ": Encode input file " + quoted(path) + " is empty!";
}

std::string family_input_too_large(int family)
{
    return error_code(family, 2)
        + ": Input file exceeds Velmora's 16MB memory limit! Try using the \"Memory Swapping\" option for this file...";
}

std::string family_memory_fault(int family)
{
    return error_code(family, 5) + ": Memory Allocation Fault...operation cancelled.";
}

} // namespace vme::encode::texts
