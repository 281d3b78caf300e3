/*
 * Keeps one decode and one encode function per format in an array indexed by the code type's enum
 * value, and fills it with the passes of the uu, base64, BinHex, btoa and BOO formats. Lookups
 * answer references into the table, and an empty function stands for a type without a pass. Passes
 * that need a buffer are wrapped in lambdas that ask for the free memory each time they run.
 */
#include <formats/pass_table.h>

#include <formats/base64.h>
#include <formats/binhex.h>
#include <formats/boo.h>
#include <formats/btoa.h>
#include <formats/uu.h>

#include <memory>

namespace vme {

void PassTable::set_decode_pass(CodeType type, DecodePass pass)
{
    // The check must come before the index, because the array has entries for the format types
    // alone.
    if (!is_detection_mode(type))
        m_entries[static_cast<std::size_t>(type)].decode = std::move(pass);
}

void PassTable::set_encode_pass(CodeType type, EncodePass pass)
{
    if (!is_detection_mode(type))
        m_entries[static_cast<std::size_t>(type)].encode = std::move(pass);
}

const PassTable::DecodePass& PassTable::decode_pass(CodeType type) const
{
    return is_detection_mode(type) ? m_none.decode : m_entries[static_cast<std::size_t>(type)].decode;
}

const PassTable::EncodePass& PassTable::encode_pass(CodeType type) const
{
    return is_detection_mode(type) ? m_none.encode : m_entries[static_cast<std::size_t>(type)].encode;
}

void PassTable::add_decode_passes_to(decode::DecodeEngine& engine) const
{
    // An empty std::function tests false, so a type without a pass is left out instead of
    // registering something that would throw when called.
    for (CodeType type : kFormatCodeTypes)
        if (const DecodePass& pass = decode_pass(type))
            engine.set_format_decoder(type, pass);
}

std::vector<std::pair<int, PassTable::EncodePass>> PassTable::encode_passes() const
{
    std::vector<std::pair<int, EncodePass>> passes;
    for (CodeType type : kFormatCodeTypes)
        if (const EncodePass& pass = encode_pass(type))
            passes.emplace_back(code_number(type), pass);
    return passes;
}

void add_encode_passes(PassTable& table, EncodePassNeeds needs)
{
    for (CodeType type : { CodeType::Uue, CodeType::Xxe, CodeType::User })
        table.set_encode_pass(type, uu::encode_uu);
    table.set_encode_pass(CodeType::Base64, base64::encode_base64);
    // The three lambdas below share one read-only copy of the needs, which lives as long as any of
    // them; copying a pass copies just the pointer.
    auto shared = std::make_shared<const EncodePassNeeds>(std::move(needs));
    table.set_encode_pass(CodeType::BinHex,
        [shared](encode::EncodeJob& job) { binhex::encode_binhex(job, shared->free_memory(), shared->finder); });
    table.set_encode_pass(CodeType::Btoa, [shared](encode::EncodeJob& job) {
        // Memory and version are asked when the job runs, so a setting changed between two jobs
        // takes effect without refilling the table.
        const std::uint64_t free_memory = shared->free_memory();
        btoa::encode_btoa(job, free_memory, shared->btoa_version() == 0 ? codecs::btoa::Version::V40 : codecs::btoa::Version::V52);
    });
    table.set_encode_pass(CodeType::Boo, [shared](encode::EncodeJob& job) { boo::encode_boo(job, shared->free_memory()); });
}

// Each buffer pass keeps its own copy of `free_memory`. An empty function is not noticed here but
// throws when such a pass starts.
void add_decode_passes(PassTable& table, std::function<std::uint64_t()> free_memory)
{
    for (CodeType type : { CodeType::Uue, CodeType::Xxe, CodeType::User })
        table.set_decode_pass(type, uu::decode_uu);
    table.set_decode_pass(CodeType::Base64, base64::decode_base64);
    table.set_decode_pass(CodeType::BinHex,
        [free_memory](decode::DecodeSession& session) { binhex::decode_binhex(session, free_memory()); });
    table.set_decode_pass(CodeType::Btoa,
        [free_memory](decode::DecodeSession& session) { btoa::decode_btoa(session, free_memory()); });
    table.set_decode_pass(CodeType::Boo,
        [free_memory](decode::DecodeSession& session) { boo::decode_boo(session, free_memory()); });
}

} // namespace vme
