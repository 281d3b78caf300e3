// File times as the kernel layer's caches compare them.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <ctime>

namespace kernel::detail {

inline std::int64_t ns(const timespec& t) { return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec; }

// A file time stamped at `stamp` lies so long before `now` that any later
// change moves it on. File systems stamp changes with the coarse clock:
// two changes within one of its ticks may carry the same times.
bool settled(const timespec& stamp, const timespec& now);

// The later of the modification time and the change time (which also
// moves with renames, links, modes and times set).
inline const timespec& last_change(const struct stat& st) { return ns(st.st_mtim) > ns(st.st_ctim) ? st.st_mtim : st.st_ctim; }

// The same file or directory in the same version: a rewrite renames a new
// one into place, and any other change moves the times on.
inline bool same_version(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size && ns(a.st_mtim) == ns(b.st_mtim)
        && ns(a.st_ctim) == ns(b.st_ctim);
}

} // namespace kernel::detail
