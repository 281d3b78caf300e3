// Any text through the BOO reader; the encoder's output must decode back,
// to the original bytes and at most three zero bytes of group padding (BOO
// keeps no length). Each line of the text is taken by the plain-line
// decode exactly when it is whole groups of code characters, and then
// decodes to what the whole-line decode makes of it.
#include "fuzz_support.h"

#include <codecs/boo.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

void CheckPlainLines(std::string_view text)
{
    using namespace codecs::boo;
    Decoder plain, whole;
    std::vector<std::uint8_t> plain_bytes, whole_bytes;
    while (!text.empty()) {
        const std::string_view line = text.substr(0, text.find('\n'));
        text.remove_prefix(std::min(text.size(), line.size() + 1));
        plain_bytes.assign(line.size() / 4 * 3, 0);
        const std::size_t taken = plain.decode_plain_line(line, plain_bytes.data());
        const bool groups_only = !line.empty() && line.size() % 4 == 0
            && std::all_of(line.begin(), line.end(), [](char c) { return c >= '0' && c <= 'o'; });
        fuzz::require((taken != 0) == groups_only);
        if (taken == 0)
            continue;
        whole_bytes.clear();
        fuzz::require(whole.decode_line(line, whole_bytes) == LineStatus::Decoded);
        fuzz::require(whole_bytes.size() == taken && std::equal(whole_bytes.begin(), whole_bytes.end(), plain_bytes.begin()));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace codecs::boo;
    (void)DecodeFile(fuzz::text_of(data, size));
    CheckPlainLines(fuzz::text_of(data, size));
    const std::string encoded = EncodeFile("FUZZ.BIN", fuzz::bytes_of(data, size), "\n");
    CheckPlainLines(encoded);
    const auto decoded = DecodeFile(encoded);
    fuzz::require(decoded.status == LineStatus::Decoded);
    fuzz::require(decoded.data.size() >= size && decoded.data.size() <= size + 3);
    fuzz::require(std::equal(data, data + size, decoded.data.begin()));
    fuzz::require(std::all_of(decoded.data.begin() + static_cast<std::ptrdiff_t>(size), decoded.data.end(), [](std::uint8_t b) { return b == 0; }));
    return 0;
}
