// The decoder's readers of outside text: format auto-detection in both
// modes, the line and word readers over the block store, header values,
// attribute tags, and the signature table read from a data file and used
// to type decoded data.
#include "fuzz_support.h"

#include <decode/auto_detect.h>
#include <decode/input_block_store.h>
#include <decode/signature_table.h>
#include <decode/text_reader.h>

#include <algorithm>
#include <iterator>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace vme::decode;
    const auto text = fuzz::text_of(data, size);
    const std::string user_table = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+-=";
    for (vme::CodeType mode : { vme::CodeType::Auto1, vme::CodeType::Auto2 }) {
        AutoDetector detector(mode, user_table);
        const std::size_t block = 1 + (size % 300);
        for (std::size_t at = 0; at < size; at += block)
            if (!detector.scan_block(text.substr(at, block)))
                break;
        const int result = vme::code_number(detector.result());
        fuzz::require(vme::code_type_of(result).has_value());
    }

    InputBlockStore store;
    // Blocks of short and long lengths in turn, as a data-buffer owner may
    // hand them: words and line ends fall on block edges in every way.
    static constexpr std::size_t kPieces[] = { 1, 2, 3, 7, 16, 17, 64, 255, 256, 1000 };
    std::size_t turn = size % std::size(kPieces);
    for (std::size_t at = 0; at < size; turn = (turn + 1) % std::size(kPieces)) {
        const std::size_t piece = std::min(kPieces[turn], size - at);
        store.append_block(data + at, piece);
        at += piece;
    }
    for (int guard = 0; guard < 100000; ++guard) {
        const auto line = read_word_line(store, 255, (guard & 1) != 0);
        (void)line;
        if (!store.advance())
            break;
        (void)read_header_value(store, 255);
        (void)skip_line_breaks(store);
    }
    std::string words(text.substr(0, 600));
    for (int i = 0; i < 20 && !words.empty(); ++i)
        (void)param_value(take_word(words, 255), 255);
    (void)parse_attribute_tags(text.substr(0, 16));
    // The input as the signature data file, then as the data it types.
    const auto groups = parse_signature_table(text.substr(0, kSignatureFileMax));
    for (int number = 0; number <= vme::code_number(vme::CodeType::Auto2); ++number)
        (void)detect_file_type(groups, *vme::code_type_of(number), text.substr(0, 600));
    return 0;
}
