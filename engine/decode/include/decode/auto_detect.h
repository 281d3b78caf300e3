// Format auto-detection of a decode input: format marker lines (pass 1)
// and the code table that the lines after a "begin" line fit (pass 2).
#pragma once

#include <frame/code_type.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vme::decode {

using CodeTypeSet = std::uint32_t;

constexpr bool code_set_has(CodeTypeSet set, CodeType type)
{
    return ((set >> code_number(type)) & 1u) != 0;
}
constexpr void code_set_add(CodeTypeSet& set, CodeType type) { set |= 1u << code_number(type); }
constexpr void code_set_remove(CodeTypeSet& set, CodeType type) { set &= ~(1u << code_number(type)); }

// The 65-character tables (64 code characters and the pad).
inline constexpr std::string_view kUuDecodeTable = " !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`";
inline constexpr std::string_view kXxDecodeTable = "+-0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz+";

// The detection block size and how far a full block is re-read.
inline constexpr std::size_t kDetectBlockSize = 16383;
inline constexpr std::size_t kDetectOverlap = 255;

class AutoDetector {
public:
    // `mode` is 7 (Auto-1: the first format found) or 8 (Auto-2: every
    // format); `user_table` the 65 characters of the user table.
    AutoDetector(CodeType mode, std::string_view user_table);

    // Runs `keep_going` after every line; returning false ends the
    // detection (stop or quit requested).
    void set_poll(std::function<bool()> keep_going) { m_keep_going = std::move(keep_going); }

    // Examines one block of text. Returns false once the detection is over
    // (Auto-1 found a format, or the poll said stop).
    bool scan_block(std::string_view block);

    CodeTypeSet found() const { return m_found; }
    bool saw_base64_marker() const { return m_base64_marker; }
    bool interrupted() const { return m_interrupted; }
    bool finished() const { return m_finished; }

    // The highest format found, or the mode when none was.
    CodeType result() const;

private:
    bool add(CodeType type);
    bool poll();
    bool scan_markers(std::string_view block);
    bool scan_tables(std::string_view block);
    bool settle_candidates(unsigned candidates);

    CodeType m_mode { CodeType::Auto1 };
    std::string m_tables[3];
    CodeTypeSet m_found { 0 };
    bool m_base64_marker { false };
    bool m_interrupted { false };
    bool m_finished { false };
    std::function<bool()> m_keep_going;
};

// A sequential input that can step back, for the block overlap.
class DetectSource {
public:
    virtual ~DetectSource() = default;
    // Up to `max` bytes; 0 at the end or on failure.
    virtual std::size_t read(char* dest, std::size_t max) = 0;
    virtual void step_back(std::size_t count) = 0;
};

// Runs the detector over a whole source in 16383-byte blocks; a full block
// is followed by a block that starts 255 bytes before its end, so a marker
// line cut at the edge is seen whole. `between_blocks` runs after each block.
void detect_over(DetectSource& source, AutoDetector& detector, const std::function<void()>& between_blocks = {});

// The formats of a set in the order the decode passes run.
std::vector<CodeType> decode_pass_order(CodeTypeSet set);

} // namespace vme::decode
