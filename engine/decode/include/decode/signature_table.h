// File-type detection of decoded output from the signature data file
// "vmedcsig.dat": records of a length byte and that many bytes, each line
// stored scrambled, in groups of six (extension, description, and the
// patterns for UUE, XXE, Base64 and btoa data).
#pragma once

#include <frame/code_type.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vme::decode {

inline constexpr std::string_view kSignatureFileName = "vmedcsig.dat";
inline constexpr std::size_t kSignatureFileMax = 16384;
inline constexpr std::string_view kDefaultTypeExtension = ".dat";
inline constexpr std::string_view kDefaultTypeDescription = "Application Data";

struct FileType {
    std::string extension { kDefaultTypeExtension };
    std::string description { kDefaultTypeDescription };
    bool looked_up { false }; // false for the code types that make no lookup
};

struct SignatureGroup {
    std::string extension;
    std::string description;
    std::string patterns[4]; // UUE, XXE, Base64, btoa
};

// The groups of a data file's bytes (at most kSignatureFileMax are used);
// a record cut short ends the list.
std::vector<SignatureGroup> parse_signature_table(std::string_view file_bytes);

// The stored form of the groups, for writing the data file.
std::string build_signature_table(const std::vector<SignatureGroup>& groups);

// The type of data whose first words are `text`, for a decode code type.
FileType detect_file_type(const std::vector<SignatureGroup>& groups, CodeType code_type, std::string_view text);

// The table the engine ships: common file types by their leading bytes,
// each pattern made from the bytes' encoded form ("|" where a character
// depends on bytes that vary).
std::vector<SignatureGroup> default_signature_groups();

} // namespace vme::decode
