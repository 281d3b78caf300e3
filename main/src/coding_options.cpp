/*
 * Reads and stores the header choices for encoding and the raw choice for BASE64 decoding. The
 * functions that read ask the engine by passing -1 as the value, while those that store an
 * encoding choice write it to the settings file and to the engine, so the two stay in step.
 */
#include <velmora/coding_options.h>

namespace velmora {

namespace {

constexpr const char* kEncode = "Encode";

EngineFlag option_flag(CodingHeader coding)
{
    return coding == CodingHeader::BinHex ? EngineFlag::EncBinHexHdr : EngineFlag::EncBtoaVersion;
}

const char* option_key(CodingHeader coding)
{
    return coding == CodingHeader::BinHex ? "BinHexHeader" : "BTOAVersion";
}

} // namespace

HeaderTypeChoice current_header_type(Engine& engine)
{
    // Any nonzero header type counts as MIME, but only the value 1 counts as guessing the content
    // type.
    return { engine.set(EngineFlag::EncHeaderType, -1) != 0, engine.set(EngineFlag::EncContentType, -1) == 1 };
}

void store_header_type(const HeaderTypeChoice& choice, const SettingsFile& file, Engine& engine)
{
    file.write_int(kEncode, "HeaderType", choice.mime ? 1 : 0);
    engine.set(EngineFlag::EncHeaderType, choice.mime ? 1 : 0);
    file.write_int(kEncode, "GuessContentType", choice.guess_content_type ? 1 : 0);
    engine.set(EngineFlag::EncContentType, choice.guess_content_type ? 1 : 0);
}

CodingHeaderChoice current_coding_header(CodingHeader coding, Engine& engine)
{
    return { engine.set(EngineFlag::EncHeaderType, -1), engine.set(option_flag(coding), -1) };
}

void store_coding_header(CodingHeader coding, const CodingHeaderChoice& choice, const SettingsFile& file, Engine& engine)
{
    file.write_int(kEncode, "HeaderType", choice.header_type);
    engine.set(EngineFlag::EncHeaderType, choice.header_type);
    file.write_int(kEncode, option_key(coding), choice.option);
    engine.set(option_flag(coding), choice.option);
}

bool current_base64_raw(Engine& engine)
{
    return engine.set(EngineFlag::DecBase64Mode, -1) != 0;
}

void store_base64_method(bool raw, const SettingsFile& file)
{
    // Only the settings file changes here; unlike the other store functions, this one does not
    // touch the engine.
    file.write_int("Decode", "BASE64Method", raw ? 1 : 0);
}

} // namespace velmora
