// The passes as the encode job and the decode engine take them.
#include <mac/mac_passes.h>

namespace vme::mac {

std::vector<std::pair<int, encode::Encoder>> mac_encoders(std::shared_ptr<const MacContext> context)
{
    if (!context)
        context = std::make_shared<const MacContext>();
    return {
        { kCodeBinHex, [context](encode::EncodeJob& job) { encode_binhex(job, *context); } },
        { kCodeBtoa, [context](encode::EncodeJob& job) { encode_btoa(job, *context); } },
        { kCodeBoo, [](encode::EncodeJob& job) { encode_boo(job); } },
    };
}

bool run_mac_decoder(int code_type, decode::DecodeSession& session)
{
    switch (code_type) {
    case kCodeBinHex:
        decode_binhex(session);
        return true;
    case kCodeBtoa:
        decode_btoa(session);
        return true;
    case kCodeBoo:
        decode_boo(session);
        return true;
    default:
        return false;
    }
}

void register_mac_decoders(decode::DecodeEngine& engine)
{
    engine.set_format_decoder(kCodeBinHex, decode_binhex);
    engine.set_format_decoder(kCodeBtoa, decode_btoa);
    engine.set_format_decoder(kCodeBoo, decode_boo);
}

} // namespace vme::mac
