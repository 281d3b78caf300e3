// The receive path of the daemon's socket component: bytes arriving in
// receives of any size are handed over in texts of any maximum. No byte but
// the NULs is lost or repeated, and no text passes its maximum.
#include "fuzz_support.h"

#include "daemon/receive_buffer.h"

#include <win/winsock.h>

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    // The first bytes pick the receive sizes and the maximum; the rest is the stream.
    const std::size_t chunk = 1 + data[0] % 97;
    const std::size_t maximum = data[1] % 64;
    const std::string_view stream = fuzz::text_of(data + 2, size - 2);

    vmesock::ReceiveBuffer buffer;
    std::string handed;
    std::size_t at = 0;
    int idle = 0;
    while (at < stream.size() || !buffer.empty()) {
        if (buffer.empty()) {
            buffer.fill(stream.substr(at, chunk));
            at += chunk;
        }
        const std::size_t before = buffer.size();
        const std::string text = buffer.take(maximum);
        fuzz::require(text.size() <= maximum && text.find('\0') == std::string::npos);
        handed += text;
        if (maximum == 0) {
            buffer.clear();
            continue;
        }
        fuzz::require(buffer.size() < before || before == 0);
        fuzz::require(++idle < 1 << 20);
    }
    if (maximum > 0) {
        std::string expected;
        for (char c : stream)
            if (c != '\0')
                expected += c;
        fuzz::require(handed == expected);
    }

    // Dotted addresses as the component hands them to the socket layer.
    const std::string text(stream.substr(0, 40));
    const DWORD address = winsock::inet_addr(text.c_str());
    if (address != winsock::INADDR_NONE) {
        winsock::in_addr in {};
        in.s_addr = address;
        fuzz::require(winsock::inet_addr(winsock::inet_ntoa(in)) == address);
    }
    return 0;
}
