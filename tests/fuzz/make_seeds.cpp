// Writes the seed corpus of the fuzz targets: small valid inputs made by the
// suite's own encoders. Usage: make_seeds CORPUS_DIR
#include <codecs/base64.h>
#include <codecs/binhex.h>
#include <codecs/boo.h>
#include <codecs/btoa.h>
#include <codecs/scramble.h>
#include <codecs/uu.h>
#include <formats/mac_finder.h>
#include <repair/repair_script.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Creates the target's directory on demand, so callers need no set-up order. Binary mode keeps CR
// LF and control bytes as given, and a seed of the same name is replaced, so names must differ
// within one directory.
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
    // 0x90 is the run marker of BinHex, so as plain data it has to be escaped. Three bytes also
    // fill exactly one Base64 group, with no padding.
    out.push_back({ 0x41, 0x90, 0x05 });
    // A long run of zeros reaches the short forms that btoa, BinHex and BOO have for repeated or
    // zero bytes.
    out.push_back(std::vector<std::uint8_t>(100, 0));
    std::vector<std::uint8_t> mixed;
    // The cast wraps at 256, so i = 7 gives 259 + 1 = 260, stored as 4. The 300 bytes need several
    // uuencoded lines.
    for (int i = 0; i < 300; ++i)
        mixed.push_back(static_cast<std::uint8_t>(i * 37 + (i / 7)));
    out.push_back(mixed);
    std::string text = "Dear list,\r\nhere is the file you asked for.    \r\n";
    out.push_back(std::vector<std::uint8_t>(text.begin(), text.end()));
    return out;
}

std::string b64_of(const std::string& bytes)
{
    // The added line break lets the next boundary or header start on its own line. If encoding
    // fails, only that line break is left.
    return codecs::base64::EncodeText(std::vector<std::uint8_t>(bytes.begin(), bytes.end())).value_or("") + "\r\n";
}

// MIME messages the decoder reads headers, boundaries and parts of, and raw
// Base64 with "base64" and "section" lines.
void mime_seeds(const std::filesystem::path& dir)
{
    // The text holds 47 bytes and no zero byte, which would cut it short when the string is built
    // from the literal.
    const std::string data = "Seed data for the MIME decoder: \x01\x02\xff\x80 and so on.";
    const std::string body = b64_of(data);
    const std::string head = "MIME-Version: 1.0\r\n";
    put(dir, "single", head + "Content-Type: application/octet-stream; name=\"a.bin\"\r\n"
        "Content-Transfer-Encoding: base64\r\nContent-Disposition: attachment; filename=\"a.bin\"; "
        "x-dos-attributes=\"[rha]\"\r\n\r\n" + body);
    // The parts differ on purpose: one has no transfer encoding, one spells it in capitals, and
    // one gives an unquoted file name. Text before the first boundary and after the closing one
    // belongs to no part.
    put(dir, "multipart", head + "Content-Type: multipart/mixed; boundary=\"xyz\"\r\n\r\npreamble\r\n--xyz\r\n"
        "Content-Type: text/plain\r\n\r\nhello\r\n--xyz\r\nContent-Type: image/gif; name=\"b.gif\"\r\n"
        "Content-Transfer-Encoding: BASE64\r\n\r\n" + body + "--xyz\r\nContent-Type: application/zip\r\n"
        "Content-Transfer-Encoding: base64\r\nContent-Disposition: inline; filename=c.zip\r\n\r\n" + b64_of("PK\x03\x04")
        + "--xyz--\r\nepilogue\r\n");
    std::string partial;
    for (int number = 1; number <= 2; ++number) {
        partial += "Message-ID: <p" + std::to_string(number) + "@x>\r\n" + head + "Content-Type: message/partial;\r\n"
            "     id=\"seed\";\r\n     number=" + std::to_string(number) + "; total=2\r\n\r\n";
        // Only the first piece carries the headers of the enclosed message; the second goes
        // straight on with its data.
        if (number == 1)
            partial += "Content-Type: application/octet-stream; name=\"d.bin\"\r\nContent-Transfer-Encoding: Base64\r\n\r\n";
        // The pieces hold 30 and 17 bytes. As 30 is a multiple of 3, the first encodes to 40
        // characters without padding, so only the last piece ends in "=".
        partial += b64_of(data.substr(number == 1 ? 0 : 30, 30)) + "\r\n";
    }
    put(dir, "partial", partial);
    put(dir, "raw", "base64 file e.bin [sh]\r\n" + body + "\r\nbase64 file f.bin\r\n" + b64_of("f"));
    put(dir, "sections", "section 1/2   file g.bin   [ Velmora ]\r\n\r\nbase64 file g.bin\r\n" + b64_of(data.substr(0, 30))
        + "\r\nsection 2/2   file g.bin   [ Velmora ]\r\n\r\n" + b64_of(data.substr(30)));
}

// A job list (the head and a block per entry) as the job-list target builds it: the count,
// two control bytes per block (full size; own handle, next block and a
// terminated name set), then each block's 266 bytes.
std::string job_list_seed(const std::vector<std::pair<std::string, int>>& entries)
{
    // The head takes a block of its own, so three entries make four blocks. The target computes 1
    // + first byte % 6, hence the byte count - 1 and a limit of five entries.
    const std::size_t count = entries.size() + 1;
    std::string seed(1, static_cast<char>(count - 1));
    for (std::size_t i = 0; i < count; ++i) {
        // A zero size byte asks the target for exactly one node. The 266 bytes written per block
        // below must match that size, or every later block is read from the wrong offset.
        seed += '\0';
        // 0x80 sets the own handle, 0x40 the link and 0x10 the terminator; 0x20 stays clear so
        // that the kind comes from the block's data. The low four bits name the next block. With
        // four blocks the last byte is 0xD4, and 4 % 5 equals the count, which the target turns
        // into the end of the chain.
        seed += static_cast<char>(0xD0 | (i + 1));
    }
    for (std::size_t i = 0; i < count; ++i) {
        std::string block(266, '\0');
        if (i > 0) {
            const std::string& name = entries[i - 1].first;
            // Replacing as many bytes as the name has keeps the block at 266, and the zeros behind
            // it end the name. A name must stay within 255 characters to leave the fields from
            // offset 256 alone.
            block.replace(0, name.size(), name);
            block[256] = 3; // code type
            block[258] = static_cast<char>(entries[i - 1].second);
        } else {
            block[258] = 2;
        }
        seed += block;
    }
    return seed;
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
        // This target gets the text after the opening colon, while the job targets below get the
        // whole file. Without a colon, npos + 1 wraps to 0 and the full text is written.
        put(root / "fuzz_binhex_decoder", id, hqx.substr(hqx.find(':') + 1));
        put(root / "fuzz_btoa_decoder", id + "-40", codecs::btoa::EncodeFile(codecs::btoa::Version::V40, sample, "seed.bin"));
        put(root / "fuzz_btoa_decoder", id + "-52", codecs::btoa::EncodeFile(codecs::btoa::Version::V52, sample, "seed.bin"));
        put(root / "fuzz_boo_decoder", id, codecs::boo::EncodeFile("SEED.BIN", sample));
        const std::string uu = codecs::uu::EncodeLines(sample).value_or("");
        put(root / "fuzz_uu_line_decoder", id, uu);
        const std::string b64 = codecs::base64::EncodeText(sample).value_or("");
        put(root / "fuzz_base64_decoder", id, b64);
        const std::string uu_mail = "From: someone\r\nSubject: seed\r\n\r\nbegin 644 seed.bin\r\n" + uu + "`\r\nend\r\nsum -r/size 12345/300\r\n";
        const std::string mime_mail = "Content-Type: application/octet-stream; name=\"seed.bin\"\r\nContent-Transfer-Encoding: base64\r\n"
            "Content-Disposition: attachment; filename=\"seed.bin\"\r\n\r\n" + b64 + "\r\n";
        put(root / "fuzz_decode_readers", id + "-uu", uu_mail);
        put(root / "fuzz_decode_readers", id + "-mime", mime_mail);
        // Whole files as a user hands them to the decode job.
        for (const char* target : { "fuzz_decode_job", "fuzz_decode_engine" }) {
            put(root / target, id + "-uu", uu_mail);
            put(root / target, id + "-mime", mime_mail);
            // The format in the name keeps seeds made from the same sample apart in the shared
            // directory.
            put(root / target, "binhex-" + id, hqx);
            put(root / target, "btoa-" + id + "-40", codecs::btoa::EncodeFile(codecs::btoa::Version::V40, sample, "seed.bin"));
            put(root / target, "btoa-" + id + "-52", codecs::btoa::EncodeFile(codecs::btoa::Version::V52, sample, "seed.bin"));
            put(root / target, "boo-" + id, codecs::boo::EncodeFile("SEED.BIN", sample));
        }
    }
    // These names carry no sample number, so they sit beside the engine seeds written above
    // without replacing them.
    for (const char* target : { "fuzz_mime_decoder", "fuzz_decode_engine" })
        mime_seeds(root / target);
    for (const char* line : { "text/plain .txt", "application/octet-stream", "PK\x03\x04 .zip" }) {
        const auto scrambled = codecs::scramble::ScrambleLine(line, 17);
        // The counter goes on from the six samples, so the first line written is named 6; a line
        // that fails to scramble uses up no number.
        if (scrambled.ok())
            put(root / "fuzz_scrambler", std::to_string(n++), scrambled.text);
    }
    put(root / "fuzz_data_files", "macappfc.dat",
        vme::mac::build_finder_records({ vme::mac::make_entry("SimpleText", "TEXT", "ttxt"),
            vme::mac::make_entry("Seed Writer 2.0", "WDBN", "MSWD") }).value_or(""));
    // A start's command text (or a forwarded one), then the list file's lines.
    put(root / "fuzz_command_text", "names", "C:\\WORK\\ \"two words.txt\" C:\\MAIL\\A.UUE @more.lst\nC:\\MAIL\\A.UUE\n"
        "  rel\\b.b64 extra\n\\ROOT.HQX\n\n/tmp/linux.txt\n");
    put(root / "fuzz_command_text", "list", "@\"C:\\MY LISTS\\jobs.lst\" rest\r\nD:\\X.UUE\r\n");
    put(root / "fuzz_command_text", "token", "Velmora_Engine_Extension\n");
    // Two control bytes, then a script's text as the repair unit writes it.
    put(root / "fuzz_repair_values", "fix", "\x03\x10" + vme::repair::FixScriptText("C:\\OUT\\DATA.BIN", 3072, 4660, 1234, 3));
    // The kinds 1, 0 and 2 cover each value the target accepts. The seed is 1 + 8 + 4 * 266 = 1073
    // bytes long.
    put(root / "fuzz_job_list", "three", job_list_seed({ { "C:\\IN\\A.UUE", 1 }, { "C:\\OUT\\B.ZIP", 0 }, { "C:\\C.TXT", 2 } }));
    // Mixes CR LF with bare LF, and plain values with a quoted one that has blanks around its
    // equals sign.
    put(root / "fuzz_profile_parser", "velmora.ini",
        "[Velmora]\r\nVelmoraINI=c:\\velmora\\\r\n; comment\r\n[Encode]\r\nCodeType=0\r\nBytesPerFile = \"48000\"\r\n\r\n[Decode]\nCodeType=7\n");
    return 0;
}
