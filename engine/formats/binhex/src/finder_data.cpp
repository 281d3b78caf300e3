// macappfc.dat: 77-byte records of three length-prefixed, scrambled fields
// (application 64, type 5, creator 5 bytes of room), and its rewrite
// through a backup.
#include "formats/mac_finder.h"

#include <codecs/scramble.h>

namespace vme::mac {

namespace {

// With a length byte before each field, a record takes 65 + 6 + 6 = 77 bytes, which is
// kFinderRecordSize. Changing a room changes the file format and must be matched there.
constexpr std::size_t kApplicationRoom = 64;
constexpr std::size_t kCodeRoom = 5;

// One length-prefixed field of `room` bytes at `at`, unscrambled.
std::optional<std::string> read_field(std::string_view record, std::size_t at, std::size_t room)
{
    // Read as unsigned so that a byte above 127 is seen as too long and not as a negative number.
    // The check against the room keeps a damaged length from reaching into the next field.
    const auto length = static_cast<unsigned char>(record[at]);
    if (length > room)
        return std::nullopt;
    const auto plain = codecs::scramble::UnscrambleLine(record.substr(at + 1, length));
    if (!plain.ok())
        return std::nullopt;
    return plain.text;
}

// Appends exactly room + 1 bytes on success, whatever the text's length, which keeps the fixed
// offsets in parse_finder_records valid. The scrambler is passed by reference, so one object
// serves all fields of the file.
bool write_field(std::string& record, std::string_view text, std::size_t room, codecs::scramble::LineScrambler& scrambler)
{
    const auto scrambled = scrambler.ScrambleLine(text);
    if (!scrambled.ok() || scrambled.text.size() > room)
        return false;
    record.push_back(static_cast<char>(scrambled.text.size()));
    record += scrambled.text;
    record.append(room - scrambled.text.size(), '\0');
    return true;
}

} // namespace

std::string make_entry(std::string_view application, std::string_view type, std::string_view creator)
{
    return std::string(application) + "," + std::string(type) + "," + std::string(creator);
}

// Entries are taken apart from the end, so an application name may itself contain commas.
// "SimpleText,TEXT,ttxt" has 20 characters: the first 10 are the application, the type starts at
// 20 - 9 = 11 and the creator at 20 - 4 = 16.
std::string entry_application(std::string_view entry)
{
    return std::string(entry.substr(0, entry.size() >= 10 ? entry.size() - 10 : 0));
}

std::string entry_type(std::string_view entry)
{
    return entry.size() >= 9 ? std::string(entry.substr(entry.size() - 9, 4)) : std::string();
}

std::string entry_creator(std::string_view entry)
{
    return entry.size() >= 4 ? std::string(entry.substr(entry.size() - 4)) : std::string();
}

std::optional<std::vector<std::string>> parse_finder_records(std::string_view bytes)
{
    // An empty file passes this test and yields an empty list, which is different from the
    // "nothing" of a damaged file.
    if (bytes.size() % kFinderRecordSize != 0)
        return std::nullopt;
    std::vector<std::string> entries;
    for (std::size_t at = 0; at < bytes.size(); at += kFinderRecordSize) {
        const std::string_view record = bytes.substr(at, kFinderRecordSize);
        // The three fields start at offsets 0, 65 and 71.
        auto application = read_field(record, 0, kApplicationRoom);
        auto type = read_field(record, kApplicationRoom + 1, kCodeRoom);
        auto creator = read_field(record, kApplicationRoom + 1 + kCodeRoom + 1, kCodeRoom);
        // One bad record rejects the whole file, so callers do not get a partial list.
        if (!application || !type || !creator || type->size() != 4 || creator->size() != 4 || application->empty()
            || application->size() > kMaxApplicationLength)
            return std::nullopt;
        entries.push_back(make_entry(*application, *type, *creator));
    }
    return entries;
}

std::optional<std::string> build_finder_records(const std::vector<std::string>& entries, std::uint32_t first_seed)
{
    codecs::scramble::LineScrambler scrambler(first_seed);
    std::string bytes;
    bytes.reserve(entries.size() * kFinderRecordSize);
    for (const std::string& entry : entries) {
        // The separators, type and creator take 10 characters, so 11 is the shortest entry with an
        // application name.
        if (entry.size() < 11)
            return std::nullopt;
        std::string record;
        if (!write_field(record, entry_application(entry), kApplicationRoom, scrambler)
            || !write_field(record, entry_type(entry), kCodeRoom, scrambler)
            || !write_field(record, entry_creator(entry), kCodeRoom, scrambler))
            return std::nullopt;
        bytes += record;
    }
    return bytes;
}

std::string finder_data_path(const std::string& engine_directory)
{
    std::string dir = engine_directory;
    // A bare drive such as "C:" gets no backslash, and an empty directory gives just the file
    // name.
    if (!dir.empty() && dir.back() != '\\' && dir.back() != ':')
        dir += '\\';
    return dir + std::string(kFinderDataFileName);
}

std::optional<std::vector<std::string>> read_finder_data(DataFiles& files, const std::string& path)
{
    const auto bytes = files.read(path);
    if (!bytes)
        return std::nullopt;
    return parse_finder_records(*bytes);
}

namespace {

std::string backup_path(const std::string& path)
{
    const auto slash = path.find_last_of("\\:");
    const auto dot = path.rfind('.');
    // A dot counts as an extension just behind the last separator: "C:\a.b\list" has none and
    // becomes "C:\a.b\list.~da".
    const bool has_extension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return (has_extension ? path.substr(0, dot) : path) + std::string(kFinderBackupExtension);
}

} // namespace

RewriteResult rewrite_finder_data(DataFiles& files, const std::string& path, const std::vector<std::string>& entries)
{
    // Built before any file is touched, so an entry that cannot be stored leaves the old file as
    // it is. The seed follows the list's length: two entries give 3.
    const auto bytes = build_finder_records(entries, static_cast<std::uint32_t>(entries.size()) + 1);
    if (!bytes)
        return RewriteResult::NotWritten;
    const std::string backup = backup_path(path);
    bool backed_up = false;
    if (files.exists(path)) {
        // A backup left by an earlier run is older than the file it stood for.
        if (files.exists(backup))
            files.remove(backup);
        if (!files.rename(path, backup))
            return RewriteResult::NotWritten;
        backed_up = true;
    }
    if (files.write(path, *bytes)) {
        if (backed_up)
            files.remove(backup);
        return RewriteResult::Written;
    }
    // Whatever the failed write left behind must be removed first, or renaming the backup to this
    // path would be refused.
    files.remove(path);
    if (backed_up)
        files.rename(backup, path);
    return RewriteResult::NotWritten;
}

const std::vector<std::string>& builtin_entries()
{
    static const std::vector<std::string> entries { "BBEdit,TEXT,R*ch", "SimpleText,TEXT,ttxt" };
    return entries;
}

} // namespace vme::mac
