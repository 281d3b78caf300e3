// Writes the seed corpus of the fuzz targets: small valid inputs made by the
// suite's own encoders. Usage: make_seeds CORPUS_DIR
#include <codecs/base64.h>
#include <codecs/binhex.h>
#include <codecs/boo.h>
#include <codecs/btoa.h>
#include <codecs/scramble.h>
#include <codecs/uu.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

void put(const std::filesystem::path& dir, const std::string& name, const std::string& bytes)
{
    std::filesystem::create_directories(dir);
    std::ofstream(dir / name, std::ios::binary) << bytes;
}

std::vector<std::vector<std::uint8_t>> samples()
{
    std::vector<std::vector<std::uint8_t>> out;
    out.push_back({});
    out.push_back({ 'A' });
    out.push_back({ 0x41, 0x90, 0x05 });
    out.push_back(std::vector<std::uint8_t>(100, 0));
    std::vector<std::uint8_t> mixed;
    for (int i = 0; i < 300; ++i)
        mixed.push_back(static_cast<std::uint8_t>(i * 37 + (i / 7)));
    out.push_back(mixed);
    std::string text = "Dear list,\r\nhere is the file you asked for.    \r\n";
    out.push_back(std::vector<std::uint8_t>(text.begin(), text.end()));
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    const std::filesystem::path root = argv[1];
    int n = 0;
    for (const auto& sample : samples()) {
        const std::string id = std::to_string(n++);
        const std::string hqx = codecs::binhex::EncodeFile("seed.bin", {}, sample, "\r\n");
        put(root / "fuzz_binhex_decoder", id, hqx.substr(hqx.find(':') + 1));
        put(root / "fuzz_btoa_decoder", id + "-40", codecs::btoa::EncodeFile(codecs::btoa::Version::V40, sample, "seed.bin"));
        put(root / "fuzz_btoa_decoder", id + "-52", codecs::btoa::EncodeFile(codecs::btoa::Version::V52, sample, "seed.bin"));
        put(root / "fuzz_boo_decoder", id, codecs::boo::EncodeFile("SEED.BIN", sample));
        const std::string uu = codecs::uu::EncodeLines(sample).value_or("");
        put(root / "fuzz_uu_line_decoder", id, uu);
        const std::string b64 = codecs::base64::EncodeText(sample).value_or("");
        put(root / "fuzz_base64_decoder", id, b64);
        put(root / "fuzz_decode_readers", id + "-uu", "From: someone\r\nSubject: seed\r\n\r\nbegin 644 seed.bin\r\n" + uu + "`\r\nend\r\nsum -r/size 12345/300\r\n");
        put(root / "fuzz_decode_readers", id + "-mime",
            "Content-Type: application/octet-stream; name=\"seed.bin\"\r\nContent-Transfer-Encoding: base64\r\n"
            "Content-Disposition: attachment; filename=\"seed.bin\"\r\n\r\n" + b64 + "\r\n");
    }
    for (const char* line : { "text/plain .txt", "application/octet-stream", "PK\x03\x04 .zip" }) {
        const auto scrambled = codecs::scramble::ScrambleLine(line, 17);
        if (scrambled.ok())
            put(root / "fuzz_scrambler", std::to_string(n++), scrambled.text);
    }
    put(root / "fuzz_profile_parser", "velmora.ini",
        "[Velmora]\r\nVelmoraINI=c:\\velmora\\\r\n; comment\r\n[Encode]\r\nCodeType=0\r\nBytesPerFile = \"48000\"\r\n\r\n[Decode]\nCodeType=7\n");
    return 0;
}
