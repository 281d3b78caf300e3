// Report files: their names (vm_e_NNN.rpt, vm_d_NNN.rpt), the header
// every report starts with, and the choice of the next free number.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace vme::encode {

enum class ReportKind { Encode, Decode };

// The numbers run from 1 to 999.
inline constexpr int last_report_number = 999;

// "vm_e_001.rpt".
std::string report_file_name(ReportKind kind, int number);

// "Velmora 2.7.3 Encode Report File:", 34 hyphens, an empty line; CR LF line ends.
std::string report_header(ReportKind kind);

struct ReportSlot {
    int number { 1 };
    std::string path;           // lower case
    bool all_taken { false };   // 1..998 exist: 999 is replaced
};

// The first number whose file does not exist in `dir` (directory with its
// trailing backslash), or 999 when 1..998 are all taken.
ReportSlot next_report_slot(ReportKind kind, std::string_view dir, const std::function<bool(const std::string&)>& exists);

// The text of ERROR VME1700 for that kind.
std::string too_many_reports_text(ReportKind kind);

} // namespace vme::encode
