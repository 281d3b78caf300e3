// A spool job's files on the DOS file layer: whole-file reads, writes that
// appear whole or not at all (a temporary name renamed into place), the
// names of a job's files, recipient files, clean-up and counting. Shared by
// VMEHOOK, which writes jobs, and the daemon, which reads and settles them.
#pragma once

#include "spool/records.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace spool {

// The path with its extension replaced (`extension` without the dot).
std::string with_extension(std::string_view path, std::string_view extension);
// A job file's path spelled as the job's .DAT is on disk, with its
// extension in upper case (the engine names jobs in upper case, callers may
// pass the lower-case record path), so all files of a job share one
// spelling; the path unchanged without a .DAT.
std::string job_spelling(const std::string& path);
// The directory part of a path, with its final backslash.
std::string directory_of(std::string_view path);

// The names of the files a DOS pattern finds (read-only, hidden, system
// and archive files; no directories), matched without case.
std::vector<std::string> find_names(const std::string& pattern);

// Writes the bytes under a temporary name beside the file and renames it
// into place (replacing the file when `replace`); false and nothing left
// behind on any failure.
bool write_whole(const std::string& path, std::string_view bytes, bool replace);

// The records of a recipient file (none when it cannot be read).
std::vector<RecipientRecord> read_recipients(const std::string& rcp_path);
// Appends one pending record of `kind` per list item, after the last whole record.
void append_recipients(std::uint16_t kind, const std::string& rcp_path, std::string_view list);

// Extensions of a job's files, in the order they are deleted, and the
// temporary names of its writes.
extern const char* const kJobExtensions[6];
extern const char* const kJobTempExtensions[3];
void delete_job_files(const std::string& any_path);
// Removes `dir` (ending in a backslash) when no file is left in it.
void remove_directory_when_empty(const std::string& dir);
// Removes every job of `dir` that has no header file, then the directory when nothing is left in it.
void clean_up_spool_dir(const std::string& dir);
std::int32_t queued_job_count(const std::string& dir);

} // namespace spool
