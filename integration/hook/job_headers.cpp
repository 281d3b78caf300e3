/*
 * Turns a prepared spool job into one the daemon can take. Sender settings, the engine's job
 * record and the recipients stored beside the data file are merged into one header text per
 * message kind. The job's paths all come from the data file's name after job_spelling, with only
 * the extension changed. Headers are written first and the queue record last; a failure on the way
 * removes the headers this call wrote and then tidies the directory.
 */
#include "job_headers.h"

#include "spool/header_text.h"
#include "spool/job_io.h"
#include "spool/records.h"

#include <vmengine.h>
#include <win/dos.h>
#include <win/profile.h>
#include <win/ticks.h>

#include <cstdio>

namespace spool {

namespace {

std::string profile_value(const std::string& ini, const char* key, const char* fallback)
{
    // Holds 255 characters and the terminator; a longer setting is cut. A missing key gives the
    // fallback.
    char value[256] = {};
    GetPrivateProfileString("E-Mail/Post", key, fallback, value, sizeof value, ini.c_str());
    return value;
}

std::string stamp_now()
{
    const auto t = kernel::local_date_time();
    char stamp[64];
    // Fields are zero-padded so that they keep their places: 5 March 2024, 14:07:09.042 at tick
    // 123456 gives "vm20240305140709042123456", and the suffix follows.
    std::snprintf(stamp, sizeof stamp, "vm%.4d%.2d%.2d%.2d%.2d%.2d%.3d%u", t.year, t.month, t.day, t.hour, t.minute,
        t.second, t.millisecond, static_cast<unsigned>(GetTickCount()));
    return stamp + kernel::unique_stamp_suffix();
}

} // namespace

SenderSettings read_sender_settings(const std::string& ini_path)
{
    SenderSettings s;
    s.return_address = profile_value(ini_path, "ReturnAddress", std::string(kAnonymousSender).c_str());
    s.time_zone = profile_value(ini_path, "TimeZone", std::string(kDefaultTimeZone).c_str());
    s.your_name = profile_value(ini_path, "YourName", "");
    s.organization = profile_value(ini_path, "Organization", "");
    s.reply_to = profile_value(ini_path, "ReplyTo", "");
    return s;
}

bool create_job_headers(std::uint16_t action, const std::string& given_data_file, const std::string& ini_path)
{
    const std::string data_file = job_spelling(given_data_file);
    const SenderSettings sender = read_sender_settings(ini_path);
    EMailPostData post {};
    VMEGETEMAILPOSTDATA(&post);
    // The subject is read as a C string below, so its last byte is forced to be a terminator.
    post.subject[sizeof post.subject - 1] = '\0';
    const auto records = read_recipients(with_extension(data_file, "RCP"));

    std::vector<HeaderKind> kinds;
    if (action & kActionMail)
        kinds.push_back(HeaderKind::Mail);
    // News is also the choice when neither bit is set. With both bits set the job gets a mail
    // header and then a news header.
    if ((action & kActionNews) || !(action & kActionMail))
        kinds.push_back(HeaderKind::News);

    std::vector<std::string> written;
    // Captures by reference, so it sees the paths added later. The headers must go before the
    // clean-up, which only takes jobs that have no header left.
    const auto fail = [&] {
        for (const auto& path : written)
            DeleteFile(path.c_str());
        clean_up_spool_dir(directory_of(data_file));
        return false;
    };

    // Read once, so that both headers and the queue record carry the same time. The stamp is made
    // anew for each header.
    const auto now = kernel::local_date_time();
    for (HeaderKind kind : kinds) {
        HeaderInput in;
        in.kind = kind;
        in.stamp = stamp_now();
        in.date = { now.year, now.month, now.day, now.hour, now.minute, now.second, now.weekday };
        in.return_address = sender.return_address;
        in.time_zone = sender.time_zone;
        in.your_name = sender.your_name;
        in.organization = sender.organization;
        in.reply_to = sender.reply_to;
        in.subject = post.subject;
        in.to = join_recipients(records, kKindTo);
        in.cc = join_recipients(records, kKindCc);
        in.newsgroups = join_recipients(records, kKindNewsgroups);
        // Empty when this kind has no recipient. In a job of both kinds, a missing newsgroup
        // therefore also undoes the mail header already written.
        const auto text = build_header(in);
        if (!text)
            return fail();
        const std::string path = with_extension(data_file, kind == HeaderKind::Mail ? "EHF" : "PHF");
        if (!write_whole(path, *text, true))
            return fail();
        written.push_back(path);
    }

    // The daemon takes a job by its queue record, so it comes last.
    const std::string mqd = with_extension(data_file, "MQD");
    // A queue record already there is kept as it is, with its own action and times.
    if (!FileExists(mqd)) {
        QueueRecord record;
        record.header_flag = static_cast<std::int8_t>(post.flag & 0xFF);
        record.action = action;
        char date[16], time[16];
        // The remainders hold each field to its width: 5 March 2024 gives "20240305".
        std::snprintf(date, sizeof date, "%.4d%.2d%.2d", now.year % 10000, now.month % 100, now.day % 100);
        std::snprintf(time, sizeof time, "%.2d%.2d%.2d", now.hour % 100, now.minute % 100, now.second % 100);
        record.date_queued = date;
        record.time_queued = time;
        const auto bytes = encode_queue_record(record);
        if (!write_whole(mqd, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), false))
            return fail();
    }
    return true;
}

} // namespace spool
