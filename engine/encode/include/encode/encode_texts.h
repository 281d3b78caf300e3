// The texts of the encode subsystem's messages, as the user sees them. A
// family is an encoder's message range (10 for UU: VME1000 to VME1005).
#pragma once

#include <string>
#include <string_view>

namespace vme::encode::texts {

inline constexpr std::string_view read_fault = "ERROR VME0900: File Read/Memory Allocation Fault.";
inline constexpr std::string_view block_memory_fault = "ERROR VME0902: Memory Allocation Fault.";
inline constexpr std::string_view output_write_fault = "ERROR VME0905: Error writing to encode output file.";
inline constexpr std::string_view set_directory_invalid = "ERROR VME0906: Encoded file SET directory is invalid.";
inline constexpr std::string_view attributes_refused = "ERROR VME0907: Encode output file Attributes cannot be modified.";
inline constexpr std::string_view output_access_fault = "ERROR VME0908: Can't access encode output file.";
inline constexpr std::string_view binhex_input_too_long =
    "ERROR VME0802: Input file exceeds the 4 GB length a BinHex header can hold.";
inline constexpr std::string_view viewer_failed = "ERROR VME1502: Problem executing selected Viewer...see the HELP file.";
inline constexpr std::string_view report_create_fault = "ERROR VME1701: Problem creating RPT file...";
inline constexpr std::string_view report_header_fault = "ERROR VME1702: Problem writing to RPT file...";
inline constexpr std::string_view report_write_fault = "ERROR VME1703: Problem writing to RPT file...";
inline constexpr std::string_view report_disk_fault = "ERROR VME1704: Problem writing to disk...";
inline constexpr std::string_view output_disk_fault = "ERROR VME1705: Problem writing to disk...";
inline constexpr std::string_view clipboard_fault = "ERROR VME2303: Problem encoding to Clipboard...operation cancelled...";

// "ERROR VME0903: Can't access encode input file: "path"" (the input lost while loading).
std::string input_access_fault(std::string_view path);
// "ERROR VME1700: Too many RPT files...overwriting file VM_E_999.RPT..." (E encode, D decode).
std::string too_many_reports(char kind_letter);

// The input checks and the memory check of a family.
std::string family_input_access_fault(int family, std::string_view path); // nn00
std::string family_input_empty(int family, std::string_view path);        // nn01
std::string family_input_too_large(int family);                           // nn02
std::string family_memory_fault(int family);                              // nn05

} // namespace vme::encode::texts
