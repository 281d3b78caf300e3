// The message header file of a spool job (.EHF for e-mail, .PHF for
// news): header lines ended by CR LF, recipient lists wrapped at 76
// columns. Pure code; every value is kept to one line.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace spool {

// The host part of Message-IDs when the sender's address has none, and the
// sender when none is configured.
inline constexpr std::string_view kLocalHostName = "velmora.localhost";
inline constexpr std::string_view kAnonymousSender = "anonymous@velmora.localhost";
inline constexpr std::string_view kDefaultTimeZone = "GMT";
inline constexpr std::size_t kWrapColumn = 76;

enum class HeaderKind { Mail, News };

struct DateTime {
    int year { 0 };
    int month { 1 }; // 1..12
    int day { 1 };
    int hour { 0 };
    int minute { 0 };
    int second { 0 };
    int weekday { 0 }; // 0 Sunday
};

struct HeaderInput {
    HeaderKind kind { HeaderKind::Mail };
    std::string stamp; // the Message-ID stamp
    DateTime date;
    std::string return_address { kAnonymousSender };
    std::string time_zone { kDefaultTimeZone };
    std::string your_name;
    std::string organization;
    std::string reply_to;
    std::string subject;
    std::string to;         // comma-separated, mail
    std::string cc;         // comma-separated, mail
    std::string newsgroups; // comma-separated, news
};

// "ddd, dd mmm yy hh:mm:ss " (English names, a blank at the end).
std::string header_date(const DateTime& date);
// "<" stamp, then the sender's domain from its at-sign (or "@" and the local host name) ">".
std::string message_id(std::string_view stamp, std::string_view return_address);
// The list after a label that ends at `start_column`: items joined by ","
// without blanks, a line broken after a comma when the next item would pass
// column 76, continuation lines indented by four blanks; every line ended
// by CR LF.
std::string wrap_list(std::size_t start_column, std::string_view list);
// The whole header file; nullopt when a mail header has no To recipient or
// a news header no newsgroup.
std::optional<std::string> build_header(const HeaderInput& input);

} // namespace spool
