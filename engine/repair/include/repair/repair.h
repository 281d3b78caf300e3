// The engine's repair unit (VMECREATEREPAIRSCRIPT and VMEEXECUTEREPAIR are
// declared in vmengine.h).
#pragma once

#include <cstdint>
#include <string>

namespace vme::repair {

// The BSD sum of the first n bytes of a file (n = -1: all of it), read in
// 16 KB blocks with the messages pumped after each; -1 when the file is
// missing, shorter than n or unreadable.
std::int32_t FileSumChecksum(const std::string& path, std::int64_t n);

// Writes the REPAIR FIX script of `name` into the directory the last
// encode job wrote into; false when its sum cannot be taken, the script
// exists or cannot be written.
bool WriteRepairFixScript(const std::string& name, std::int64_t size, std::int32_t csum, int code_type);

} // namespace vme::repair
