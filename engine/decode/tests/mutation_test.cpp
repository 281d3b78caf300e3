// Damaged input of every kind must end the job with a result: no crash,
// no hang, no output outside the output directory.
#include "decode_fixture.h"
#include "memory_source.h"
#include "reference_encoder.h"

#include <gtest/gtest.h>

#include <random>

namespace vme::decode {
namespace {

    // Makes one to six random edits, each on what the one before left, so an inserted begin line
    // can itself be damaged or cut off. An erase or a cut at position 0 can leave nothing; the
    // loop stops there, since random() % 0 is undefined.
    std::string mutate(std::string text, std::mt19937& random)
    {
        std::uniform_int_distribution<int> kind(0, 5);
        int edits = 1 + static_cast<int>(random() % 6);
        for (int e = 0; e < edits && !text.empty(); ++e) {
            std::size_t at = random() % text.size();
            switch (kind(random)) {
            case 0: text[at] = static_cast<char>(random() & 0xFF); break;              // a byte changed
            case 1: text.erase(at, 1 + random() % 80); break;                          // bytes lost
            // The literal has nine characters before its closing null, so % 9 reaches each of them
            // but not the null.
            case 2: text.insert(at, std::string(1 + random() % 5, "\r\n \t`M~z\x1a"[random() % 9])); break;
            case 3: text.insert(at, "\r\nbegin 644 ../evil\r\n"); break;               // a stray begin line
            case 4: text.insert(at, "\r\ntable\r\n!!\r\n"); break;                     // a broken table block
            default: text.resize(at); break;                                           // cut short
            }
        }
        return text;
    }

    TEST(Mutations, DamagedInputAlwaysEndsTheJob)
    {
        // All rounds draw from this one generator with its fixed seed, so the text of a round
        // depends on the rounds before it.
        std::mt19937 random(20261221);
        std::string data = test::pattern_bytes(3000);
        std::vector<std::string> sources = {
            test::encode_file(data),
            test::encode_file(data, test::xx_options()),
            [&] {
                test::EncodeOptions o;
                o.line_checksums = true;
                o.line_end = "\n";
                return test::encode_file(data, o);
            }(),
            test::encode_embl(data, "base", 1000).front().text,
        };
        for (int round = 0; round < 240; ++round) {
            test::DecodeFixture f;
            // The code type goes by round % 3 and the source by round % 4, so each pairing returns
            // every 12 rounds, 20 times in 240.
            f.engine.settings().code_type = static_cast<std::int16_t>(round % 3 == 0 ? code_number(CodeType::Auto2) : round % 3);
            f.engine.settings().memory_mode = round % 4 == 0 ? 1 : 0;
            f.engine.settings().swap_window_bytes = 1000;
            f.engine.settings().log_decodes = 1;
            std::string text = mutate(sources[static_cast<std::size_t>(round) % sources.size()], random);
            f.files().put("c:\\in\\post1.uue", text);
            // The second part is a further mutation of the damaged first one.
            if (round % 5 == 0)
                f.files().put("c:\\in\\post2.uue", mutate(text, random));
            std::string out;
            f.engine.decode_file(false, "c:\\in\\post1.uue", out);
            EXPECT_FALSE(f.engine.decoding());
            for (const std::string& name : f.files().names())
                EXPECT_EQ(name.rfind("c:\\in\\", 0), 0u) << name << " in round " << round;
        }
    }

} // namespace
} // namespace vme::decode
