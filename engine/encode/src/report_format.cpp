/*
 * Builds the names, header and next free number of report files; the caller supplies the test for
 * existing files.
 */
#include "encode/report_format.h"

#include "encode/encode_texts.h"

#include <text/ascii.h>

#include "encode/layout.h"

#include <algorithm>
#include <cstdio>

namespace vme::encode {

namespace {

char kind_letter(ReportKind kind)
{
    return kind == ReportKind::Encode ? 'e' : 'd';
}

} // namespace

std::string report_file_name(ReportKind kind, int number)
{
    char name[32];
    // Number 7 of an encode report gives vm_e_007.rpt.
    std::snprintf(name, sizeof name, "vm_%c_%.3d.rpt", kind_letter(kind), number);
    return name;
}

std::string report_header(ReportKind kind)
{
    std::string header(product_name);
    header += ' ';
    header += product_version;
    header += kind == ReportKind::Encode ? " Encode Report File:" : " Decode Report File:";
    header += "\r\n";
    header += std::string(34, '-');
    header += "\r\n\r\n";
    return header;
}

// Takes the lowest free number, so with 001 and 003 present the answer is 002.
ReportSlot next_report_slot(ReportKind kind, std::string_view dir, const std::function<bool(const std::string&)>& exists)
{
    const std::string lower_dir = text::to_lower(dir);
    ReportSlot slot;
    for (int n = 1;; ++n) {
        slot.number = n;
        slot.path = lower_dir + report_file_name(kind, n);
        // The last number ends the search without a call to exists; the caller learns from
        // all_taken that the lower ones are in use.
        if (n == last_report_number) {
            slot.all_taken = true;
            return slot;
        }
        if (!exists(slot.path))
            return slot;
    }
}

std::string too_many_reports_text(ReportKind kind)
{
    return texts::too_many_reports(kind == ReportKind::Encode ? 'E' : 'D');
}

} // namespace vme::encode
