// macappfc.dat and the THQXMAC_INFO form's rules.
#include "support.h"

#include <codecs/scramble.h>

#include <gtest/gtest.h>

namespace {

using namespace mac_test;
using namespace vme::mac;

// The tests plant and inspect the data file at this path on the in-memory disk, so no real file is
// touched.
const std::string kPath = "c:\\velmora\\macappfc.dat";
// The backup that a rewrite must not leave behind, whether it succeeds or fails.
const std::string kBackup = "c:\\velmora\\macappfc.~da";

TEST(FinderRecords, EntriesSurviveTheScrambledRecords)
{
    // The last application has 63 characters, the longest that is accepted; one more is refused,
    // as the next test shows.
    const std::vector<std::string> entries { "Adobe Photoshop,8BIM,8BIM", "BBEdit,TEXT,R*ch", std::string(63, 'a') + ",TEXT,ttxt" };
    const auto bytes = build_finder_records(entries);
    ASSERT_TRUE(bytes);
    // The file is nothing but records of one size, with no header or trailer, so three entries
    // take exactly three times kFinderRecordSize.
    ASSERT_EQ(bytes->size(), entries.size() * kFinderRecordSize);
    // Nothing of the plain text is stored.
    EXPECT_EQ(bytes->find("Photoshop"), std::string::npos);
    EXPECT_EQ(parse_finder_records(*bytes), entries);
    // The fields are length-prefixed scrambled lines at fixed places.
    EXPECT_EQ(codecs::scramble::UnscrambleLine(bytes->substr(1, static_cast<unsigned char>((*bytes)[0]))).text, "Adobe Photoshop");
    // The type's length byte sits at 65 and its text starts at 66, just as the application uses 0
    // and 1. The cast keeps a length byte above 127 from turning negative where char is signed.
    EXPECT_EQ(codecs::scramble::UnscrambleLine(bytes->substr(66, static_cast<unsigned char>((*bytes)[65]))).text, "8BIM");
}

TEST(FinderRecords, ApplicationTooLongForItsFieldIsRefused)
{
    EXPECT_FALSE(build_finder_records({ std::string(64, 'a') + ",TEXT,ttxt" }));
}

// One way to spoil a valid file: apply changes the bytes in place, and label becomes the test's
// name, so it must be unique and hold only letters, digits and underscores.
struct Damage {
    const char* label;
    std::function<void(std::string&)> apply;
};

class DamagedFile : public testing::TestWithParam<Damage> { };

TEST_P(DamagedFile, GivesNoList)
{
    // Both entries are valid, so the optional holds a value and any refusal below comes from the
    // damage alone.
    std::string bytes = *build_finder_records({ "BBEdit,TEXT,R*ch", "SimpleText,TEXT,ttxt" });
    GetParam().apply(bytes);
    // One bad record costs the whole list: the intact record beside it is not returned either.
    EXPECT_FALSE(parse_finder_records(bytes));
}

// Dropping the last byte leaves a size that is no multiple of the record size. Byte 65 is the
// first record's type length: 9 is too long for the field, and 4 is refused although TEXT has four
// characters, because the length counts the scrambled form. Byte 3 lies inside the scrambled
// application text.
INSTANTIATE_TEST_SUITE_P(Cases, DamagedFile,
    testing::Values(Damage { "partial_record", [](std::string& b) { b.pop_back(); } },
        Damage { "length_beyond_field", [](std::string& b) { b[65] = 9; } },
        Damage { "type_of_three", [](std::string& b) { b[65] = 4; } },
        Damage { "unprintable", [](std::string& b) { b[3] = '\x01'; } }),
    [](const auto& param_info) { return std::string(param_info.param.label); });

// ---------------------------------------------------------------- rewrite

struct Rewrite : testing::Test {
    // Declared before files, which is built on it and works on this same disk.
    Disk disk;
    DiskDataFiles files { disk };
};

TEST_F(Rewrite, ReplacesTheFileAndRemovesTheBackup)
{
    disk.put(kPath, *build_finder_records({ "Old,TEXT,oldc" }));
    ASSERT_EQ(rewrite_finder_data(files, kPath, { "New,TEXT,newc" }), RewriteResult::Written);
    EXPECT_EQ(read_finder_data(files, kPath), (std::vector<std::string> { "New,TEXT,newc" }));
    EXPECT_FALSE(disk.has(kBackup));
}

// DiskDataFiles::write stores half of the bytes when fail_writes is set. With two new entries that
// half is exactly one whole record, which would parse as a valid list, so the old content is
// compared byte for byte. The switch is still on during the restore, so the old bytes can't come
// back through another write.
TEST_F(Rewrite, FailedWriteRestoresTheOldFile)
{
    const std::string old = *build_finder_records({ "Old,TEXT,oldc" });
    disk.put(kPath, old);
    disk.fail_writes = true;
    EXPECT_EQ(rewrite_finder_data(files, kPath, { "New,TEXT,newc", "Other,TEXT,othr" }), RewriteResult::NotWritten);
    EXPECT_EQ(disk.data(kPath), old);
    EXPECT_FALSE(disk.has(kBackup));
}

// A file already lying under the backup name, perhaps from a broken run, must be cleared out of
// the way and be gone afterwards.
TEST_F(Rewrite, StaleBackupDoesNotBlockTheRewrite)
{
    disk.put(kPath, *build_finder_records({ "Old,TEXT,oldc" }));
    disk.put(kBackup, "stale");
    EXPECT_EQ(rewrite_finder_data(files, kPath, { "New,TEXT,newc" }), RewriteResult::Written);
    EXPECT_FALSE(disk.has(kBackup));
}

// With no old file there is nothing to back up, and that must not count as a failure.
TEST_F(Rewrite, MissingFileIsCreated)
{
    EXPECT_EQ(rewrite_finder_data(files, kPath, { "New,TEXT,newc" }), RewriteResult::Written);
    EXPECT_TRUE(read_finder_data(files, kPath));
}

// ---------------------------------------------------------------- the form

struct Form : testing::Test {
    Disk disk;
    DiskDataFiles files { disk };
    std::vector<std::string> messages;
    // Messages go through this callback instead of a box, so a test can check their text and
    // number. It captures this, and messages is declared earlier so that it exists before the form
    // does.
    MacInfoForm form { files, kPath, [this](const std::string& text) { messages.push_back(text); } };

    // Call it before FormShow: the fixture has already built the form by then, and the entries are
    // picked up when the form is shown.
    void with_file(const std::vector<std::string>& entries) { disk.put(kPath, *build_finder_records(entries)); }
};

TEST_F(Form, ShowsTheFilesApplicationsSortedWithDefaults)
{
    with_file({ "zeta,ZZZZ,zzzz", "Alpha,AAAA,aaaa" });
    form.FormShow("pic.gif");
    const FormView view = form.view();
    EXPECT_EQ(view.caption, "MAC Finder Info: pic.gif");
    // The file holds zeta first, so this order comes from the form and not from the records.
    EXPECT_EQ(view.applications, (std::vector<std::string> { "Alpha", "zeta" }));
    EXPECT_EQ(view.application, kDefaultApplication);
    EXPECT_EQ(view.type.size(), 4u);
    EXPECT_EQ(view.creator.size(), 4u);
}

TEST_F(Form, UnreadableFileGivesTheBuiltInEntries)
{
    // Six bytes are far short of one record, so parsing gives no list and the form falls back to
    // its built-in entries.
    disk.put(kPath, "broken");
    form.FormShow("a");
    EXPECT_EQ(form.entries(), builtin_entries());
}

TEST_F(Form, PickingAnApplicationShowsItsTypeAndCreator)
{
    with_file({ "Alpha,AAAA,aaaa", "Beta,BBBB,bbbb", "Gamma,GGGG,gggg" });
    form.FormShow("a");
    // The lower-case name still finds Beta, so the lookup ignores case. Setting the text alone
    // looks nothing up; MAC_AppChange does that.
    form.set_application("beta");
    form.MAC_AppChange();
    EXPECT_EQ(form.view().type, "BBBB");
    EXPECT_EQ(form.view().creator, "bbbb");
    // An application that is not listed leaves the fields.
    form.set_application("Delta");
    form.MAC_AppChange();
    EXPECT_EQ(form.view().type, "BBBB");
}

TEST_F(Form, TwoEntriesOfOneApplicationStillFindItsOwn)
{
    // Beta is the second distinct name but the third entry. A position counted among distinct
    // names and then used on the entries would land on "Alpha,TEXT,aaaa" and show TEXT.
    with_file({ "Alpha,AAAA,aaaa", "Alpha,TEXT,aaaa", "Beta,BBBB,bbbb" });
    form.FormShow("a");
    form.set_application("Beta");
    form.MAC_AppChange();
    EXPECT_EQ(form.view().type, "BBBB");
}

// Each case has one field wrong and the others valid, so the expected message can only stem from
// that field.
struct AddCase {
    const char* label;
    const char* application;
    const char* type;
    const char* creator;
    std::string_view message;
};

// WithParamInterface is used because Form already derives from testing::Test; TestWithParam would
// bring in a second Test base.
class FormAdd : public Form, public testing::WithParamInterface<AddCase> { };

TEST_P(FormAdd, RefusesIncompleteEntries)
{
    form.FormShow("a");
    // No file was put on the disk, so this is the list the form starts with. A refused entry must
    // leave it as it is.
    const auto before = form.entries();
    form.set_application(GetParam().application);
    form.set_type(GetParam().type);
    form.set_creator(GetParam().creator);
    form.AddFCInfoClick();
    EXPECT_EQ(messages, std::vector<std::string> { std::string(GetParam().message) });
    EXPECT_EQ(form.entries(), before);
}

INSTANTIATE_TEST_SUITE_P(Cases, FormAdd,
    testing::Values(AddCase { "short_creator", "App", "TEXT", "ab", kFourCharactersMessage },
        AddCase { "short_type", "App", "TXT", "abcd", kFourCharactersMessage },
        AddCase { "no_application", "", "TEXT", "abcd", kNoApplicationMessage }),
    [](const auto& param_info) { return std::string(param_info.param.label); });

TEST_F(Form, AddPutsTheApplicationIntoTheComboBox)
{
    form.FormShow("a");
    form.set_application("MyApp");
    form.set_type("DATA");
    form.set_creator("mapp");
    form.AddFCInfoClick();
    EXPECT_TRUE(messages.empty());
    const auto apps = form.applications();
    EXPECT_NE(std::find(apps.begin(), apps.end(), "MyApp"), apps.end());
}

TEST_F(Form, DeleteSelectsTheItemBeforeAndEmptiesWhenNoneRemains)
{
    with_file({ "Alpha,AAAA,aaaa", "Beta,BBBB,bbbb" });
    form.FormShow("a");
    form.set_application("Beta");
    // Deleting also moves the selection: Alpha's type appears without a call to MAC_AppChange.
    form.DeleteFCInfoClick();
    EXPECT_EQ(form.view().application, "Alpha");
    EXPECT_EQ(form.view().type, "AAAA");
    form.DeleteFCInfoClick();
    EXPECT_TRUE(form.applications().empty());
    EXPECT_EQ(form.view().application, "");
    EXPECT_EQ(form.view().type, "");
    // OK now needs a type and creator again.
    EXPECT_FALSE(form.FormCloseQuery());
}

TEST_F(Form, CloseQueryKeepsTheFormOpenForAShortCreator)
{
    form.FormShow("a");
    form.set_type("TEXT");
    form.set_creator("ab");
    EXPECT_FALSE(form.FormCloseQuery());
    EXPECT_EQ(messages, std::vector<std::string> { std::string(kFourCharactersMessage) });
    // The refusal comes before any rewrite, so no data file is created.
    EXPECT_FALSE(disk.has(kPath));
}

TEST_F(Form, CloseQueryRewritesOnlyAChangedList)
{
    with_file({ "SimpleText,TEXT,ttxt" });
    const std::string before = disk.data(kPath);
    form.FormShow("a");
    form.set_application("SimpleText");
    form.MAC_AppChange();
    ASSERT_TRUE(form.FormCloseQuery());
    // The result is the type followed directly by the creator, eight characters in all.
    EXPECT_EQ(form.result(), "TEXTttxt");
    EXPECT_FALSE(form.rewrote_file());
    EXPECT_EQ(disk.data(kPath), before);

    // The name is not in the list, so closing adds it as an entry. That changes the list, and the
    // file is rewritten with the entries sorted.
    form.set_application("Other");
    form.set_type("OTHR");
    form.set_creator("othr");
    ASSERT_TRUE(form.FormCloseQuery());
    EXPECT_TRUE(form.rewrote_file());
    EXPECT_EQ(read_finder_data(files, kPath), (std::vector<std::string> { "Other,OTHR,othr", "SimpleText,TEXT,ttxt" }));
}

// The form as a modal loop over a presenter.
TEST(FormLoop, ButtonsRunUntilOk)
{
    Disk disk;
    DiskDataFiles files(disk);
    std::vector<std::string> messages;
    MacInfoForm form(files, kPath, [&](const std::string& text) { messages.push_back(text); });
    // A field left at nullopt keeps what the form already shows. The second reply therefore only
    // mends the creator, and Tool and TOOL carry over from the refused first one.
    std::vector<FormReply> replies {
        FormReply { "AddFCInfo", std::string("Tool"), std::string("TOOL"), std::string("tl") }, // refused: creator
        FormReply { "AddFCInfo", std::nullopt, std::nullopt, std::string("tool") },
        FormReply { "OKBtn", std::string("Tool"), std::nullopt, std::nullopt },
    };
    std::size_t shown = 0;
    // A fourth showing would make at() throw, so a loop that misses the OK fails here instead of
    // running on.
    const auto choice = run_mac_info_form(form, "x.bin", [&](const FormView&) { return replies.at(shown++); });
    EXPECT_EQ(shown, 3u);
    EXPECT_EQ(messages.size(), 1u);
    ASSERT_EQ(choice.outcome, FinderInfoOutcome::Chosen);
    // The length is given because the four characters are not taken to end in a zero byte.
    EXPECT_EQ(std::string(choice.info.type.data(), 4), "TOOL");
    EXPECT_EQ(std::string(choice.info.creator.data(), 4), "tool");
}

// The presenter gives the same two-character type each time, so OK can never succeed. The loop
// must give up by itself, after fewer than 100 showings, or this test would hang.
TEST(FormLoop, RefusedAnswersForeverEndAsCancel)
{
    Disk disk;
    DiskDataFiles files(disk);
    MacInfoForm form(files, kPath, [](const std::string&) { });
    int shown = 0;
    const auto choice = run_mac_info_form(form, "x.bin", [&](const FormView&) {
        ++shown;
        return FormReply { "OKBtn", std::nullopt, std::string("AB"), std::nullopt };
    });
    EXPECT_EQ(choice.outcome, FinderInfoOutcome::Cancelled);
    EXPECT_LT(shown, 100);
}

} // namespace
