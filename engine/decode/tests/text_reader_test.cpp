/*
 * Checks the functions that read words, header values and line ends from an input block store, and
 * the helpers that take plain strings apart. The store tests load a literal through a memory
 * source and then call several readers on the same store. Each call goes on where the one before
 * stopped, so the order of calls matters and current() is checked between them to pin down what
 * was consumed. The line break search works on contiguous bytes instead and is compared with a
 * simple loop.
 */
#include "memory_source.h"

#include <decode/text_reader.h>

#include <gtest/gtest.h>

#include <algorithm>

namespace vme::decode {
namespace {

    // A store over `text`, handed out in small blocks so that words and
    // line ends cross block edges.
    struct TextInput {
        explicit TextInput(std::string text, std::size_t block = 3)
            : source(std::move(text), { block })
        {
            store.load_all(source);
        }
        // Declared before the store, so it is constructed before the store and destroyed after it.
        test::MemorySource source;
        InputBlockStore store;
    };

    // count is the number of line ends skip_line_breaks() must report, next the character it must
    // stop on.
    struct BreakCase {
        const char* name;
        const char* text;
        int count;
        char next;
    };

    class LineBreaks : public ::testing::TestWithParam<BreakCase> { };

    TEST_P(LineBreaks, CountsOneLineEndPerPair)
    {
        TextInput in(GetParam().text);
        // The texts begin inside a line, so the call has to pass the rest of that line before it
        // counts. It then takes the whole run of line ends: "a\r\n\r\nx" gives 2 and stops on 'x'.
        EXPECT_EQ(skip_line_breaks(in.store), GetParam().count);
        EXPECT_EQ(in.store.current(), static_cast<unsigned char>(GetParam().next));
    }

    // The '\n' decides how CRs pair up: "\r\r\n" is one line end, while "\r\r" without it is two.
    // A Ctrl-Z directly before '\n' also merges with it into one.
    INSTANTIATE_TEST_SUITE_P(Texts, LineBreaks,
        ::testing::Values(BreakCase { "lf", "abc\nx", 1, 'x' }, BreakCase { "crlf", "abc\r\nx", 1, 'x' },
            BreakCase { "cr", "abc\rx", 1, 'x' }, BreakCase { "empty_line_lf", "a\n\nx", 2, 'x' },
            BreakCase { "empty_line_crlf", "a\r\n\r\nx", 2, 'x' }, BreakCase { "ctrl_z", "a\x1a\nx", 1, 'x' },
            BreakCase { "cr_cr_lf", "a\r\r\nx", 1, 'x' }, BreakCase { "empty_line_cr", "a\r\rx", 2, 'x' }),
        [](const auto& case_info) { return std::string(case_info.param.name); });

    // The word-at-a-time search against a plain scan: a break at every
    // offset, behind other control characters (which mark a word too),
    // bytes of 128 and above, and the blank, which follows the control
    // characters and must not be taken for one.
    TEST(TextReader, FindLineBreakFindsTheFirstBreakAtEveryOffset)
    {
        // The reference answer: the index of the first break, or the size when there is none.
        // find_line_break() must follow the same convention.
        auto plain = [](const std::string& text) {
            for (std::size_t i = 0; i < text.size(); ++i)
                if (is_line_break(static_cast<unsigned char>(text[i])))
                    return i;
            return text.size();
        };
        // '\x1f' is the highest control character and the blank the value right after it, so these
        // two fillers test both sides of that border. '\xa0' is a blank with the top bit set. The
        // count constructor lets '\0' be a filler as well.
        const std::string fillers[] = { std::string(40, 'M'), std::string(40, ' '), std::string(40, '\x1f'),
            std::string(40, '\t'), std::string(40, '\0'), std::string(40, '\xa0'), std::string(40, '\xff'),
            std::string("\t \x1b!\x0b`\x0c~\x1f \x80\x9f\x19\x1b ABC\x7f\x00 \x01\x02  \x1c\x1d\x1e\x1f\x20 xyz\x09\x0b") };
        for (const std::string& filler : fillers) {
            for (char brk : { '\r', '\n', '\x1a' }) {
                // Offsets 0 to 31 put the break at each position of an eight-byte word four times
                // over; 32 and 33 reach into a fifth word.
                for (std::size_t at = 0; at <= 33; ++at) {
                    // The closing '\n' is a second break, so a search that returns a later one is
                    // caught.
                    std::string text = filler.substr(0, at) + brk + filler.substr(0, 7) + '\n';
                    // Tries each prefix, the empty one included. With the break at 5, a size of 5
                    // has none and must give 5, the size; a size of 6 must also give 5, now as the
                    // break's index.
                    for (std::size_t size = 0; size <= text.size(); ++size) {
                        const std::string piece = text.substr(0, size);
                        const auto* bytes = reinterpret_cast<const unsigned char*>(piece.data());
                        ASSERT_EQ(find_line_break({ bytes, piece.size() }), plain(piece))
                            << "break " << int(brk) << " at " << at << " in " << size << " bytes";
                        // The cast matters where char is signed: '\xa0' would be negative there
                        // and pass for a control character.
                        const bool controls = std::any_of(piece.begin(), piece.end(),
                            [](char c) { return static_cast<unsigned char>(c) < 32; });
                        ASSERT_EQ(free_of_control_characters({ bytes, piece.size() }), !controls)
                            << "break " << int(brk) << " at " << at << " in " << size << " bytes";
                    }
                }
            }
            // The filler alone, with no break added behind it.
            const auto* bytes = reinterpret_cast<const unsigned char*>(filler.data());
            EXPECT_EQ(find_line_break({ bytes, filler.size() }), plain(filler));
        }
    }

    TEST(TextReader, WordsStopAtBlanksAndLineEndsAndDropTheExcess)
    {
        TextInput in("  begin 644 averyveryverylongname\r\nnext");
        Word w = read_word(in.store, 255);
        EXPECT_EQ(w.text, "begin");
        EXPECT_EQ(w.stop, ' ');
        EXPECT_EQ(read_word(in.store, 255).text, "644");
        // The limit of 5 shortens the text but not what is consumed: the rest of the long word is
        // dropped and the stop is the '\r' after it.
        Word cut = read_word(in.store, 5);
        EXPECT_EQ(cut.text, "avery");
        EXPECT_EQ(cut.stop, '\r');
        skip_line_breaks(in.store);
        Word last = read_word(in.store, 255);
        EXPECT_EQ(last.text, "next");
        EXPECT_TRUE(in.store.end_of_input());
        // Reading at the end of the input is allowed and yields an empty word.
        EXPECT_EQ(read_word(in.store, 255).text, "");
    }

    TEST(TextReader, WordLineCollapsesBlanksAndTakesTheAttributeTag)
    {
        TextInput in("my   long  file.exe [ra]\r\nx");
        WordLine line = read_word_line(in.store, 255, true);
        EXPECT_EQ(line.text, "my long file.exe");
        EXPECT_EQ(line.attribute_tag, "[ra]");
        // The line end is left for the caller, who has to skip it before reading the next line.
        EXPECT_EQ(in.store.current(), '\r');

        // Without the flag the tag is ordinary text and stays in the line.
        TextInput plain("a.exe [ra]\n");
        EXPECT_EQ(read_word_line(plain.store, 255, false).text, "a.exe [ra]");
    }

    // Leading blanks are dropped and inner ones kept. The stop character is returned as the last
    // character of the text and consumed, so the store stands on 'c'.
    TEST(TextReader, UntilCharKeepsBlanksAndTakesTheStop)
    {
        TextInput in("  a b;c\n");
        EXPECT_EQ(read_until_char(in.store, 255, ';'), "a b;");
        EXPECT_EQ(in.store.current(), 'c');
    }

    TEST(TextReader, HeaderValueJoinsFoldedLines)
    {
        TextInput in("multipart/mixed;\r\n boundary = \"a b\"\r\nNext: x\r\n");
        // A line starting with a blank continues the value. The ';' becomes a separating blank and
        // the blanks around '=' go, but the one inside the quotes stays. "Next:" starts at the
        // margin and so ends the value.
        EXPECT_EQ(read_header_value(in.store, 255), "multipart/mixed boundary=\"a b\"");
        skip_line_breaks(in.store);
        EXPECT_EQ(read_word(in.store, 255).text, "Next:");

        // An empty line ends the value even though " body" behind it starts with a blank. Both
        // line ends are still unread, hence the 2.
        TextInput stop("text/plain\r\n\r\n body\r\n");
        EXPECT_EQ(read_header_value(stop.store, 255), "text/plain");
        EXPECT_EQ(skip_line_breaks(stop.store), 2);
    }

    struct TakeCase {
        const char* text;
        const char* word;
        const char* rest;
    };

    // take_word() returns the first word and removes it from the string with the blanks around it,
    // so each case needs its own copy. A quote later in the word protects blanks: name="a b" stays
    // whole.
    TEST(TextHelpers, TakeWord)
    {
        const TakeCase cases[] = {
            { "  one two", "one", "two" },
            { "name=\"a b\" next", "name=\"a b\"", "next" },
            { "\"a b\"", "\"a", "b\"" }, // a leading quote opens no quoted stretch
            { "single", "single", "" },
        };
        for (const TakeCase& c : cases) {
            std::string text = c.text;
            EXPECT_EQ(take_word(text, 255), c.word) << c.text;
            EXPECT_EQ(text, c.rest) << c.text;
        }
    }

    // One pair of quotes and a closing ';' are taken off. An empty value is not usable, nor is one
    // that is still a lone quote after that, as with three quotes in a row.
    TEST(TextHelpers, ParamValue)
    {
        struct Case {
            const char* word;
            const char* value;
            bool usable;
        };
        const Case cases[] = {
            { "name=\"pic.gif\";", "pic.gif", true },
            { "name=pic.gif", "pic.gif", true },
            { "boundary=\"\"", "", false },
            { "x=\"\"\"", "\"", false },
            { "noequals", "", false },
        };
        for (const Case& c : cases) {
            ParamResult r = param_value(c.word, 255);
            EXPECT_EQ(r.value, c.value) << c.word;
            EXPECT_EQ(r.usable, c.usable) << c.word;
        }
    }

    TEST(TextHelpers, AttributeTags)
    {
        auto rh = parse_attribute_tags("[rh]");
        ASSERT_TRUE(rh);
        EXPECT_EQ(rh->attributes, kAttrReadOnly | kAttrHidden);
        EXPECT_EQ(rh->report, "DOS attribute bits: rh");
        // "[x]" yields the archive bit and is reported as "a", not as the letter given. Empty
        // brackets yield no result at all, which the caller must tell apart from this.
        auto x = parse_attribute_tags("[x]");
        ASSERT_TRUE(x);
        EXPECT_EQ(x->attributes, kAttrArchive);
        EXPECT_EQ(x->report, "DOS attribute bits: a");
        EXPECT_FALSE(parse_attribute_tags("[]"));
    }

} // namespace
} // namespace vme::decode
