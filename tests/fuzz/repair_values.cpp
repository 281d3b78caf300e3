// What the repair unit takes from a script someone else wrote: the FILE
// name (offered as a bare name only, so a script cannot point the repair at
// another directory), the script's own path for the data file's name, and
// the sums checked over files delivered in blocks of any size. The input:
// two control bytes, then the text used as a name and as file data.
#include "fuzz_support.h"

#include <codecs/uu.h>
#include <repair/repair_script.h>

#include <algorithm>
#include <cctype>
#include <span>
#include <string>

namespace {

using namespace vme::repair;

void check_names(std::string_view name, int code_type)
{
    const std::string bare = BareName(name);
    fuzz::require(bare.find_first_of("\\:/") == std::string::npos);
    fuzz::require(name.ends_with(bare));
    const std::string upper = ScriptFileName(name);
    fuzz::require(upper.size() == bare.size());
    const std::string extension = CodeTypeExtension(code_type);
    fuzz::require(extension.size() == 4 && extension.front() == '.');
    const std::string data_path = WithExtension(name, extension);
    fuzz::require(data_path.ends_with(extension));
    fuzz::require(std::none_of(data_path.begin(), data_path.end(), [](unsigned char c) { return std::isupper(c); }));
    const std::string script = ScriptPathFor(name);
    fuzz::require(script.ends_with(".vms"));
}

void check_sums(std::string_view bytes, std::uint8_t block_seed, std::uint8_t length_byte)
{
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t at = 0;
    std::uint32_t turn = block_seed;
    const BlockReader read = [&](unsigned char* dest, std::size_t max) -> std::optional<std::size_t> {
        turn = turn * 1103515245u + 12345u;
        const std::size_t want = std::min<std::size_t>(max, 1 + (turn >> 16) % 97);
        const std::size_t n = std::min(want, bytes.size() - at);
        std::copy_n(data + at, n, dest);
        at += n;
        return n;
    };
    const std::int32_t whole = SumOfBlocks(read, kWholeFile, {});
    fuzz::require(whole == codecs::uu::ComputeBsdSum(std::span(data, bytes.size())));
    fuzz::require(ValidSum(whole));

    // A SIZE from the script: the sum of that many bytes, none past the end.
    const std::int64_t size = static_cast<std::int64_t>(length_byte) * 3 - 64;
    at = 0;
    const std::int32_t first = SumOfBlocks(read, size, {});
    if (size < kWholeFile || size > static_cast<std::int64_t>(bytes.size()))
        fuzz::require(first == kNoSum);
    else if (size >= 0)
        fuzz::require(first == codecs::uu::ComputeBsdSum(std::span(data, static_cast<std::size_t>(size))));
    fuzz::require(ValidSize(size) == (size >= 0));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const auto text = fuzz::text_of(data + 2, size - 2);
    check_names(text.substr(0, 300), static_cast<std::int8_t>(data[0]) % 10);
    check_sums(text, data[0], data[1]);
    return 0;
}
