/*
 * Loads, checks and saves the "TCP/IP" settings, and prepares the arguments of a server test.
 * Times have two forms: six bare digits in the settings and parts joined by a separator on the
 * page, with shown_time and stored_time converting between them. Saving goes through the fields in
 * a fixed order, recording each accepted value in the pass's changes and stopping at the first one
 * it refuses. Plain number fields are described in small tables that write_numbers works through.
 */
#include <velmora/tcpip_page.h>
#include <velmora/main_texts.h>

#include <win/module.h>

namespace velmora {

namespace {

constexpr const char* kTcpIp = "TCP/IP";
constexpr int kPage = 6;

// One row of a number table. The member pointer picks the page's text field, low and high are both
// allowed values, what goes into the refusal message and caption is its title.
struct NumberField {
    const std::string TcpIpPage::*field;
    const char* key;
    std::int32_t low;
    std::int32_t high;
    const char* what;
    const char* caption;
};

// Checks the rows in order and stops at the first bad one, so the rows before it are already in
// out by then. The text is stored as typed, not rebuilt from the parsed number.
std::optional<PageRefusal> write_numbers(const TcpIpPage& page, SettingsChanges& out, std::initializer_list<NumberField> fields)
{
    for (const NumberField& f : fields) {
        const std::string& typed = page.*f.field;
        // Text that is no number counts as -1.
        const std::int32_t value = field_number(typed, -1);
        if (value < f.low || value > f.high)
            return PageRefusal { kPage,
                std::string("Invalid ") + f.what + " Value!\r\n(Range = " + std::to_string(f.low) + " to " + std::to_string(f.high) + ")...",
                f.caption };
        out.set(kTcpIp, f.key, typed);
    }
    return std::nullopt;
}

// One or two digits of a time part no greater than its limit.
std::optional<int> time_part(std::string_view text, int limit)
{
    // The length test comes before parsing, so a long part such as "007" is refused although its
    // value would fit.
    const std::int32_t value = text.size() > 2 ? -1 : field_number(text, -1);
    if (value < 0 || value > limit)
        return std::nullopt;
    return value;
}

std::string two_digits(int value)
{
    // Needs a value from 0 to 99: 7 gives '0' + 0 and '0' + 7, so "07". A larger value would yield
    // a first character that is no digit.
    return std::string(1, static_cast<char>('0' + value / 10)) + static_cast<char>('0' + value % 10);
}

} // namespace

std::string shown_time(std::string_view stored, const std::string& separator)
{
    // Stored text that is not exactly six characters long is shown as midnight. With ":" as
    // separator, "083000" becomes "08:30:00".
    const std::string digits = stored.size() == 6 ? std::string(stored) : "000000";
    return digits.substr(0, 2) + separator + digits.substr(2, 2) + separator + digits.substr(4, 2);
}

// Accepts hours and minutes with optional seconds and returns six digits, or nothing if a part is
// missing or out of range. With ":" as separator, " 8:30 " is trimmed, split into "8" and "30",
// given 0 seconds and returned as "083000".
std::optional<std::string> stored_time(std::string_view typed, const std::string& separator)
{
    while (!typed.empty() && typed.front() == ' ')
        typed.remove_prefix(1);
    while (!typed.empty() && typed.back() == ' ')
        typed.remove_suffix(1);
    // An empty separator would be found at every start position without moving it forward, so the
    // loop below would never end.
    if (separator.empty())
        return std::nullopt;
    std::vector<std::string_view> parts;
    for (std::size_t start = 0;;) {
        const std::size_t cut = typed.find(separator, start);
        // The piece after the last separator is added too, so "8:" yields two parts, the second of
        // them empty.
        parts.push_back(typed.substr(start, cut == std::string_view::npos ? std::string_view::npos : cut - start));
        if (cut == std::string_view::npos)
            break;
        start = cut + separator.size();
    }
    if (parts.size() < 2 || parts.size() > 3)
        return std::nullopt;
    const auto hours = time_part(parts[0], 23);
    const auto minutes = time_part(parts[1], 59);
    const auto seconds = parts.size() == 3 ? time_part(parts[2], 59) : std::optional<int>(0);
    if (!hours || !minutes || !seconds)
        return std::nullopt;
    return two_digits(*hours) + two_digits(*minutes) + two_digits(*seconds);
}

TcpIpPage load_tcpip_page(const SettingsFile& file, const std::string& time_separator)
{
    TcpIpPage page;
    // The page keeps the separator its times were built with, because saving splits them with this
    // same text.
    page.time_separator = time_separator;
    page.smtp_server = file.read_text(kTcpIp, "SMTPServer");
    page.smtp_port = file.read_text(kTcpIp, "SMTPPort");
    page.nntp_server = file.read_text(kTcpIp, "NNTPServer");
    page.nntp_port = file.read_text(kTcpIp, "NNTPPort");
    page.time_out = file.read_text(kTcpIp, "TimeOut(sec)");
    page.breathe = file.read_text(kTcpIp, "BreatheTime(msec)");
    page.transfer_block = file.read_text(kTcpIp, "TransferBlock");
    page.block_mode = file.read_flag(kTcpIp, "BlockMode");
    // Any stored value other than 0 counts as 1.
    page.queue = file.read_int(kTcpIp, "Queue") == 0 ? 0 : 1;
    // The times are read as at most six characters.
    page.start_time = shown_time(file.read_text(kTcpIp, "StartTime").substr(0, 6), time_separator);
    page.stop_time = shown_time(file.read_text(kTcpIp, "StopTime").substr(0, 6), time_separator);
    page.delay = file.read_text(kTcpIp, "Delay(secs)");
    page.spool = file.read_text(kTcpIp, "Spool(mins)");
    page.warn = file.read_text(kTcpIp, "Warn(hrs)");
    page.fail = file.read_text(kTcpIp, "Fail(days)");
    return page;
}

std::optional<PageRefusal> save_tcpip_page(const TcpIpPage& page, PassContext& pass)
{
    // Changes are recorded while the fields are being checked, so after a refusal this already
    // holds the entries set before it.
    SettingsChanges& out = pass.changes;
    out.set(kTcpIp, "SMTPServer", page.smtp_server);
    out.set(kTcpIp, "NNTPServer", page.nntp_server);
    // A port the daemon could not connect to is refused here, not at its first send.
    if (!valid_port(page.smtp_port))
        return PageRefusal { kPage, texts::invalid_smtp_port_value, "TCP/IP SMTP Port" };
    out.set(kTcpIp, "SMTPPort", page.smtp_port);
    if (!valid_port(page.nntp_port))
        return PageRefusal { kPage, texts::invalid_nntp_port_value, "TCP/IP NNTP Port" };
    out.set(kTcpIp, "NNTPPort", page.nntp_port);

    if (auto refusal = write_numbers(page, out,
            { { &TcpIpPage::time_out, "TimeOut(sec)", 0, 32767, "TimeOut", "TCP/IP TimeOut" },
                { &TcpIpPage::breathe, "BreatheTime(msec)", 0, 3600000, "Breathe Time", "TCP/IP BreatheTime" },
                { &TcpIpPage::transfer_block, "TransferBlock", 256, 16384, "Transfer-Block", "TCP/IP Transfer-Block" } }))
        return refusal;
    out.set_flag(kTcpIp, "BlockMode", page.block_mode);
    out.set_int(kTcpIp, "Queue", page.queue);

    const auto start = stored_time(page.start_time, page.time_separator);
    if (!start)
        return PageRefusal { kPage, texts::invalid_start_time_value, "E-Mail/Post Start Time" };
    out.set(kTcpIp, "StartTime", *start);
    const auto stop = stored_time(page.stop_time, page.time_separator);
    if (!stop)
        return PageRefusal { kPage, texts::invalid_stop_time_value, "E-Mail/Post Stop Time" };
    out.set(kTcpIp, "StopTime", *stop);

    // The last table decides the result: nullopt here means that every field of the page has been
    // accepted.
    return write_numbers(page, out,
        { { &TcpIpPage::delay, "Delay(secs)", 0, 32767, "E-Mail/Post Delay", "E-Mail/Post Delay" },
            { &TcpIpPage::spool, "Spool(mins)", 0, 32767, "E-Mail/Post Spool", "E-Mail/Post Spool" },
            { &TcpIpPage::warn, "Warn(hrs)", 0, 23, "E-Mail/Post Warn", "E-Mail/Post Warn" },
            { &TcpIpPage::fail, "Fail(days)", 0, 32767, "E-Mail/Post Fail", "E-Mail/Post Fail" } });
}

bool server_test_ready(const std::string& server, const std::string& port, bool test_running)
{
    return !server.empty() && !port.empty() && !test_running;
}

std::string server_test_arguments(const std::string& settings_path, ServerTest test, const std::string& server, const std::string& port)
{
    // The test travels as its enum number, so renumbering ServerTest changes what the started
    // program receives.
    return win::join_command_line({ settings_path, std::to_string(static_cast<int>(test)), server, port });
}

} // namespace velmora
