/*
 * Checks the rules that keep the boxes of the encode page consistent, without opening a window. A
 * page is turned into controls, the rules run once as on loading, and then a choice or a click
 * changes a control and runs them again. What the rules ask of the outside world goes to a
 * recording host, so a test can see which dialogs would have opened and which header type was set.
 * Most of the combinations stand in one table, and loading a user table has a test of its own.
 */
#include <velmora/encode_page_rules.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace velmora::testing {
namespace {

using B = EncodeBox;

// Takes the place of the dialogs and the code table. The answers are set by a test before it acts,
// and the calls are recorded for it to check afterwards.
struct RuleHost final : EncodeRuleHost {
    // By default the header dialog is confirmed and a code table exists, so a case changes only
    // the answer it is about.
    bool header_answer { true };
    bool table { true };
    std::vector<EncodeCode> asked;
    // A history and not just the last value: loading already adds an entry, so a case that looks
    // at the effect of its own action reads the back.
    std::vector<std::int16_t> header_types;
    int told { 0 };

    bool ask_header_options(EncodeCode code) override
    {
        asked.push_back(code);
        return header_answer;
    }
    void set_header_type(std::int16_t type) override { header_types.push_back(type); }
    bool has_code_table() override { return table; }
    void tell_no_code_table() override { ++told; }
};

// A page as a fresh file loads it, after the code-type rule ran once.
EncodeControls loaded(EncodePage page, RuleHost& host)
{
    // The last argument tells the rule that the page is being loaded. Passing false here would
    // treat the stored code type as a fresh choice and could open dialogs.
    EncodeControls c = encode_controls(page);
    encode_code_type_changed(c, host, true);
    return c;
}

void choose(EncodeControls& c, EncodeCode code, RuleHost& host)
{
    // The control takes its new value first and the rule runs after it, because the rule works
    // from what the controls hold.
    c.code_type = static_cast<std::int16_t>(code);
    encode_code_type_changed(c, host, false);
}

void click(EncodeControls& c, EncodeBox box, RuleHost& host)
{
    // The box is toggled even when it is disabled, so a case should click only boxes that a person
    // could reach.
    c[box].checked = !c[box].checked;
    encode_box_clicked(c, box, host, false);
}

// "c" checked, "e" enabled, "-" neither, "ce" both.
std::string state(const EncodeControls& c, EncodeBox box)
{
    std::string s = std::string(c[box].checked ? "c" : "") + (c[box].enabled ? "e" : "");
    return s.empty() ? "-" : s;
}

struct Expect {
    EncodeBox box;
    const char* state;
};

TEST(EncodePageRules, ChoicesAndClicksKeepImpossibleCombinationsOut)
{
    // A case has four parts in order of use: file changes the stored page before it is loaded, act
    // plays the person, boxes lists the expected states, and more checks what the boxes cannot
    // show.
    struct Case {
        const char* name;
        std::function<void(EncodePage&)> file;
        std::function<void(EncodeControls&, RuleHost&)> act;
        std::vector<Expect> boxes;
        std::function<void(const EncodeControls&, const RuleHost&)> more;
    };
    const std::vector<Case> cases = {
        { "fresh_page_opens_no_dialog_and_sets_velmora_headers", [](EncodePage&) {}, [](EncodeControls&, RuleHost&) {},
            { { B::Headers, "ce" }, { B::FileDescription, "e" }, { B::SingleFile, "ce" }, { B::NumberByExtension, "-" }, { B::AllOneFile, "e" } },
            [](const EncodeControls& c, const RuleHost& h) {
                EXPECT_TRUE(h.asked.empty());
                // Exactly one entry, so loading sets the header type once and does not repeat it.
                EXPECT_EQ(h.header_types, std::vector<std::int16_t> { 0 });
                EXPECT_FALSE(c.bytes_per_file_enabled);
                EXPECT_TRUE(c.names_enabled);
            } },
        { "binhex_checks_single_file_and_all_in_one_keeps_it",
            [](EncodePage& p) {
                // Single file starts out unchecked, so the check seen at the end was made by the
                // rule for BinHex. It stays when all in one file is clicked, whereas under UUE the
                // same click removes it.
                p.single_file = false;
                p.headers = false;
            },
            [](EncodeControls& c, RuleHost& h) {
                choose(c, EncodeCode::BinHex, h);
                click(c, B::AllOneFile, h);
            },
            { { B::SingleFile, "c" }, { B::AllOneFile, "ce" }, { B::NumberByExtension, "-" }, { B::LineCheckSum, "-" }, { B::IncludeTable, "-" },
                { B::EmblFile, "-" } },
            [](const EncodeControls& c, const RuleHost& h) {
                // BinHex sets header type 1, as Base64 does further down; UUE and BTOA give 0.
                EXPECT_EQ(h.header_types.back(), 1);
                EXPECT_FALSE(c.names_enabled);
                EXPECT_FALSE(c.name_user);
                EXPECT_FALSE(c.bytes_per_file_enabled);
            } },
        { "embl_selects_uue_and_locks_the_code_type", [](EncodePage& p) { p.code_type = 1; },
            [](EncodeControls& c, RuleHost& h) {
                // Set directly, without running a rule, so the click that follows has something to
                // clear.
                c.name_user = true;
                click(c, B::EmblFile, h);
            },
            { { B::EmblFile, "ce" }, { B::LineCheckSum, "-" }, { B::FileCheckSum, "-" }, { B::Headers, "-" }, { B::FileDescription, "-" },
                { B::DescriptiveName, "-" }, { B::IncludeTable, "-" }, { B::AllOneFile, "-" }, { B::NumberByExtension, "-" } },
            [](const EncodeControls& c, const RuleHost&) {
                EXPECT_EQ(c.code_type, 0);
                EXPECT_FALSE(c.code_type_enabled);
                EXPECT_FALSE(c.extension_enabled);
                EXPECT_FALSE(c.name_user);
                EXPECT_FALSE(c.names_enabled);
            } },
        { "embl_unchecked_gives_everything_back", [](EncodePage& p) { p.single_file = false; },
            [](EncodeControls& c, RuleHost& h) {
                // The first click takes the boxes away and the second returns them, but only as
                // enabled. Headers were checked on the fresh page and end as "e", and the file
                // description stays "-" because it depends on checked headers.
                click(c, B::EmblFile, h);
                click(c, B::EmblFile, h);
            },
            { { B::LineCheckSum, "e" }, { B::Headers, "e" }, { B::FileDescription, "-" }, { B::AllOneFile, "e" }, { B::NumberByExtension, "e" } },
            [](const EncodeControls& c, const RuleHost&) {
                EXPECT_TRUE(c.code_type_enabled);
                EXPECT_TRUE(c.extension_enabled);
                EXPECT_TRUE(c.names_enabled);
            } },
        { "base64_with_headers_asks_its_dialog_and_cancel_unchecks_them", [](EncodePage&) {},
            [](EncodeControls& c, RuleHost& h) {
                // The refusal has to be in place before the choice, since the dialog is asked
                // during it. Headers lose their check but can still be clicked, and the
                // description checked on the next line is cleared and disabled with them.
                h.header_answer = false;
                c[B::FileDescription].checked = true;
                choose(c, EncodeCode::Base64, h);
            },
            { { B::Headers, "e" }, { B::FileDescription, "-" }, { B::LineCheckSum, "-" }, { B::IncludeTable, "-" }, { B::SingleFile, "ce" } },
            [](const EncodeControls&, const RuleHost& h) {
                EXPECT_EQ(h.asked, std::vector<EncodeCode> { EncodeCode::Base64 });
                EXPECT_EQ(h.header_types.back(), 1);
            } },
        { "btoa_asks_the_btoa_dialog_with_velmora_headers", [](EncodePage&) {}, [](EncodeControls& c, RuleHost& h) { choose(c, EncodeCode::Btoa, h); },
            { { B::Headers, "ce" }, { B::FileDescription, "e" }, { B::SingleFile, "c" } },
            [](const EncodeControls&, const RuleHost& h) {
                // One entry only: the dialog is asked once for the choice, and loading the page
                // has added nothing.
                EXPECT_EQ(h.asked, std::vector<EncodeCode> { EncodeCode::Btoa });
                EXPECT_EQ(h.header_types.back(), 0);
            } },
        { "boo_has_no_headers_and_one_file", [](EncodePage& p) { p.all_one_file = true; },
            [](EncodeControls& c, RuleHost& h) { choose(c, EncodeCode::Boo, h); },
            { { B::Headers, "-" }, { B::FileDescription, "-" }, { B::DescriptiveName, "-" }, { B::IncludeTable, "-" }, { B::EmblFile, "-" },
                { B::SingleFile, "c" }, { B::AllOneFile, "-" }, { B::NumberByExtension, "-" } },
            [](const EncodeControls& c, const RuleHost& h) {
                // This code type has no headers, so there are no header options to ask about. The
                // all in one file setting from the stored page is dropped as well.
                EXPECT_TRUE(h.asked.empty());
                EXPECT_TRUE(c.names_enabled);
                EXPECT_FALSE(c.bytes_per_file_enabled);
            } },
        { "user_defined_without_a_table_goes_back_to_uue", [](EncodePage&) {},
            [](EncodeControls& c, RuleHost& h) {
                h.table = false;
                choose(c, EncodeCode::User, h);
            },
            {}, [](const EncodeControls& c, const RuleHost& h) {
                // The missing table is told once, and the code type falls from 2 back to 0 instead
                // of staying on a choice that cannot be used.
                EXPECT_EQ(h.told, 1);
                EXPECT_EQ(c.code_type, 0);
            } },
        { "user_defined_with_a_table_stays", [](EncodePage&) {}, [](EncodeControls& c, RuleHost& h) { choose(c, EncodeCode::User, h); },
            { { B::IncludeTable, "e" }, { B::EmblFile, "e" } },
            [](const EncodeControls& c, const RuleHost& h) {
                EXPECT_EQ(h.told, 0);
                EXPECT_EQ(c.code_type, 2);
            } },
        { "single_file_off_frees_the_numbering_and_the_size", [](EncodePage&) {},
            [](EncodeControls& c, RuleHost& h) { click(c, B::SingleFile, h); }, { { B::SingleFile, "e" }, { B::NumberByExtension, "e" } },
            [](const EncodeControls& c, const RuleHost&) { EXPECT_TRUE(c.bytes_per_file_enabled); } },
        { "numbering_by_extension_excludes_one_file_and_the_extension", [](EncodePage& p) { p.single_file = false; },
            [](EncodeControls& c, RuleHost& h) { click(c, B::NumberByExtension, h); },
            { { B::NumberByExtension, "ce" }, { B::SingleFile, "-" }, { B::AllOneFile, "-" } },
            [](const EncodeControls& c, const RuleHost&) { EXPECT_FALSE(c.extension_enabled); } },
        { "all_in_one_unchecks_single_file_of_uue_and_names_by_velmora", [](EncodePage&) {},
            [](EncodeControls& c, RuleHost& h) {
                // A name given by the user is in force before the click, and the rule has to
                // withdraw it because the joined file is named by the program.
                c.name_user = true;
                click(c, B::AllOneFile, h);
            },
            { { B::AllOneFile, "ce" }, { B::SingleFile, "-" }, { B::NumberByExtension, "-" } },
            [](const EncodeControls& c, const RuleHost&) {
                EXPECT_FALSE(c.name_user);
                EXPECT_FALSE(c.names_enabled);
                EXPECT_FALSE(c.bytes_per_file_enabled);
            } },
        { "headers_clicked_on_asks_the_dialog_of_the_code_type", [](EncodePage& p) { p.headers = false; },
            [](EncodeControls& c, RuleHost& h) { click(c, B::Headers, h); }, { { B::Headers, "ce" }, { B::FileDescription, "e" } },
            [](const EncodeControls&, const RuleHost& h) { EXPECT_EQ(h.asked, std::vector<EncodeCode> { EncodeCode::Uue }); } },
    };
    // Each case gets its own page, host and controls, so neither states nor recorded calls carry
    // over, and the trace puts the name of the case into a failure.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EncodePage page;
        c.file(page);
        RuleHost host;
        EncodeControls controls = loaded(page, host);
        c.act(controls, host);
        for (const Expect& e : c.boxes)
            EXPECT_EQ(state(controls, e.box), e.state) << "box " << static_cast<int>(e.box);
        c.more(controls, host);
    }
}

// Loading and choosing differ here. With no table at hand, choosing the user code falls back to 0
// with a notice, while a stored 2 is kept and nothing is told or asked.
TEST(EncodePageRules, LoadingKeepsAUserTableAndOpensNoDialog)
{
    EncodePage page;
    page.code_type = static_cast<std::int16_t>(EncodeCode::User);
    RuleHost host;
    // Set before the page is loaded, so a check made during loading would find no table and show
    // up in told.
    host.table = false;
    const EncodeControls c = loaded(page, host);
    EXPECT_EQ(c.code_type, 2);
    EXPECT_EQ(host.told, 0);
    EXPECT_TRUE(host.asked.empty());
}

} // namespace
} // namespace velmora::testing
