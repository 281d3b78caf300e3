/*
 * Checks an address byte by byte; the unsigned comparison lets bytes above 0x7F pass instead of
 * appearing as negative control characters.
 */
#include "daemon/mail_address.h"

namespace vmesock {

bool acceptable_address(std::string_view address)
{
    if (address.empty() || address.size() > 255)
        return false;
    for (const char c : address) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7F || c == '<' || c == '>')
            return false;
    }
    return true;
}

} // namespace vmesock
