// The result of a coding job and the state code the owner reads while a
// job runs.
#pragma once

#include <cstdint>

namespace vme {

// Low word: the first error of the job; high word: the first warning.
class JobResult {
public:
    // 0 clears the whole result; n > 0 records error n unless an error is
    // already recorded; n < 0 records warning -n unless a warning is.
    void set_last_error(int code)
    {
        if (code == 0) {
            m_value = 0;
        } else if (code > 0) {
            if ((m_value & 0xFFFFu) == 0)
                m_value |= static_cast<std::uint16_t>(code);
        } else if ((m_value >> 16) == 0) {
            m_value |= static_cast<std::uint32_t>(static_cast<std::uint16_t>(-code)) << 16;
        }
    }

    std::uint32_t value() const { return m_value; }
    std::uint16_t error() const { return static_cast<std::uint16_t>(m_value & 0xFFFFu); }
    std::uint16_t warning() const { return static_cast<std::uint16_t>(m_value >> 16); }

private:
    std::uint32_t m_value { 0 };
};

// Special error numbers of a job.
inline constexpr int kDecodeFileStopped = 426;
inline constexpr int kDecodeJobQuit = 427;
inline constexpr int kEncodeStopped = 909;

struct JobFlags {
    bool repairing { false };
    bool encoding { false };
    bool decoding { false };
};

// -1 idle, -2 repairing, the encode code type while encoding, 7 + the
// decode code type while decoding; a later rule overrides an earlier one.
constexpr int update_info_code(const JobFlags& flags, int encode_code_type, int decode_code_type)
{
    int code = -1;
    if (flags.repairing)
        code = -2;
    if (flags.encoding)
        code = encode_code_type;
    if (flags.decoding)
        code = 7 + decode_code_type;
    return code;
}

} // namespace vme
