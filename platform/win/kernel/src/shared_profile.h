// The profile layer's own read: the text last read of a file, shared with
// the cache while the file is that same version, where read_profile
// (win/profile.h) hands each caller a copy.
#pragma once

#include <win/profile_text.h>

#include <filesystem>
#include <memory>

namespace kernel::detail {

// Never null: a missing or unreadable file reads as an empty text.
std::shared_ptr<const ProfileText> shared_profile(const std::filesystem::path& file);

} // namespace kernel::detail
