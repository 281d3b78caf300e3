/*
 * Composes the complete header text of a mail or news message from values already gathered,
 * without touching files. Plain values pass through single_line on their way into a line, so a
 * line break in a setting or subject cannot start a header line of its own. Recipient lists go
 * through wrap_list instead, which breaks lines only between items. A message without a recipient
 * of its kind yields no text.
 */
#include "spool/header_text.h"

#include "spool/records.h"

#include <cstdio>

namespace spool {

namespace {

constexpr const char* kDays[] = { "Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat" };
constexpr const char* kMonths[] = { "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec" };

void add_line(std::string& out, std::string_view label, std::string_view value)
{
    out += label;
    out += single_line(value);
    out += "\r\n";
}

} // namespace

std::string header_date(const DateTime& date)
{
    // Both indexes are kept inside the name tables: weekday -1 becomes 6, "Sat", and a month
    // outside 1 to 12 counts as January.
    const int weekday = ((date.weekday % 7) + 7) % 7;
    const int month = date.month >= 1 && date.month <= 12 ? date.month - 1 : 0;
    char text[40];
    // 5 March 2024, a Tuesday, at 14:07:09 gives "Tue, 05 Mar 24 14:07:09 ".
    std::snprintf(text, sizeof text, "%s, %.2d %s %.2d %.2d:%.2d:%.2d ", kDays[weekday], date.day % 100, kMonths[month],
        ((date.year % 100) + 100) % 100, date.hour % 100, date.minute % 100, date.second % 100);
    return text;
}

std::string message_id(std::string_view stamp, std::string_view return_address)
{
    const auto at = return_address.find('@');
    std::string id = "<";
    id += single_line(stamp);
    if (at == std::string_view::npos) {
        id += '@';
        id += kLocalHostName;
    } else {
        // The part taken starts with the at-sign itself, so only the other branch has to add one.
        id += single_line(return_address.substr(at));
    }
    id += '>';
    return id;
}

std::string wrap_list(std::size_t start_column, std::string_view list)
{
    const auto items = split_list(single_line(list));
    std::string out;
    std::string line;
    std::size_t column = start_column;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const bool last = i + 1 == items.size();
        const std::string& item = items[i];
        // Room for the comma is counted unless the item is the last. From column 4 with 60
        // characters in the line, an item of 11 just fits (4 + 60 + 11 + 1 = 76) and one of 12
        // moves on. Items are never split, so a longer one may pass the limit.
        if (column + line.size() + item.size() + (last ? 0 : 1) <= kWrapColumn) {
            line += item;
        } else {
            out += line;
            out += "\r\n    ";
            line = item;
            column = 4;
        }
        if (!last)
            line += ',';
    }
    out += line;
    out += "\r\n";
    return out;
}

std::optional<std::string> build_header(const HeaderInput& in)
{
    const bool mail = in.kind == HeaderKind::Mail;
    if (split_list(mail ? in.to : in.newsgroups).empty())
        return std::nullopt;
    std::string out;
    if (!mail)
        out += "Path: \r\n";
    add_line(out, "Message-ID: ", message_id(in.stamp, in.return_address));
    // header_date ends with a blank, so the zone can follow directly.
    add_line(out, "Date: ", header_date(in.date) + in.time_zone);
    std::string from = in.return_address;
    if (!in.your_name.empty())
        from += " (" + in.your_name + ")";
    add_line(out, "From: ", from);
    if (!in.organization.empty())
        add_line(out, "Organization: ", in.organization);
    if (!in.reply_to.empty())
        add_line(out, "Reply-To: ", in.reply_to);
    add_line(out, "Subject: ", in.subject);
    if (mail) {
        // 4 is the length of "To: " and "Cc: ", as 12 is that of "Newsgroups: ". wrap_list ends
        // the last line itself.
        out += "To: " + wrap_list(4, in.to);
        if (!split_list(in.cc).empty())
            out += "Cc: " + wrap_list(4, in.cc);
    } else {
        out += "Newsgroups: " + wrap_list(12, in.newsgroups);
    }
    return out;
}

} // namespace spool
