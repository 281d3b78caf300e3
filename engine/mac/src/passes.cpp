// The passes as the encode job and the decode engine take them.
#include <mac/mac_passes.h>

#include <formats/binhex.h>
#include <formats/boo.h>
#include <formats/btoa.h>

namespace vme::mac {

// Builds the encoder list, pairing code numbers with callables. The lambdas hold the shared
// pointer by value, so the context lives as long as an encoder is kept. Free memory and the btoa
// version are asked for when a job runs, so a setting changed after the list was built still
// counts.
std::vector<std::pair<int, encode::Encoder>> mac_encoders(std::shared_ptr<const MacContext> context)
{
    if (!context)
        context = std::make_shared<const MacContext>();
    return {
        { kCodeBinHex, [context](encode::EncodeJob& job) { binhex::encode_binhex(job, context->free_memory(), context->finder); } },
        { kCodeBtoa,
            [context](encode::EncodeJob& job) {
                const std::uint64_t free_memory = context->free_memory();
                // Version 0 selects V40; any other value, such as 1 or 7, selects V52.
                btoa::encode_btoa(job, free_memory,
                    context->btoa_version() == 0 ? codecs::btoa::Version::V40 : codecs::btoa::Version::V52);
            } },
        { kCodeBoo, [context](encode::EncodeJob& job) { boo::encode_boo(job, context->free_memory()); } },
    };
}

void decode_binhex(decode::DecodeSession& session, const MacContext& context)
{
    binhex::decode_binhex(session, context.free_memory());
}

void decode_btoa(decode::DecodeSession& session, const MacContext& context)
{
    btoa::decode_btoa(session, context.free_memory());
}

void decode_boo(decode::DecodeSession& session, const MacContext& context)
{
    boo::decode_boo(session, context.free_memory());
}

// True says that the type has a decoder here, not that the decoding went well.
bool run_mac_decoder(CodeType code_type, decode::DecodeSession& session, const MacContext& context)
{
    switch (code_type) {
    case CodeType::BinHex:
        decode_binhex(session, context);
        return true;
    case CodeType::Btoa:
        decode_btoa(session, context);
        return true;
    case CodeType::Boo:
        decode_boo(session, context);
        return true;
    default:
        return false;
    }
}

void register_mac_decoders(decode::DecodeEngine& engine, std::shared_ptr<const MacContext> context)
{
    if (!context)
        context = std::make_shared<const MacContext>();
    // The lambda copies type and context, because the loop variable and the parameter are gone
    // when the engine calls it.
    for (CodeType type : { CodeType::BinHex, CodeType::Btoa, CodeType::Boo })
        engine.set_format_decoder(type, [type, context](decode::DecodeSession& session) { run_mac_decoder(type, session, *context); });
}

} // namespace vme::mac
