// Notebooks with tab sets, and file list boxes.
#include "vcl_test_support.h"

#include <test_support/temp_dir.h>

#include <win/dos.h>
#include <win/gdi.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace vcl;
using VclPages = vcl_test::DesktopTest;

namespace {

// Runs notebooks, tab sets and file list boxes on a test form and checks what they show, select
// and log. The first test joins a tab set to a notebook through callbacks: a chosen tab fires
// OnChange, which may refuse, then OnClick, which turns the page, and OnPageChanged writes to the
// log. The log is compared whole and in order, so it is cleared before each later step. Tab widths
// are checked as plain numbers from tab_edges, then on a drawn tab set by clicks. The last test
// lists a temporary directory on disk.
TEST_F(VclPages, ATabSetSwitchesTheNotebooksPages)
{
    TForm form(nullptr, "TCONFIGURE");
    auto& notebook = Make<TNotebook>(form, "VelmoraNotebook");
    for (const char* caption : { "Encode", "Decode", "Velmora" })
        Make<TGroupBox>(notebook.AddPage(caption), std::string(caption) + "Config");
    auto& tabs = Make<TTabSet>(form, "TabSet");
    tabs.Tabs().Assign(notebook.PageCaptions());
    // Selected before the handlers are attached, so this adds nothing to the log compared after
    // the first choice.
    tabs.SetTabIndex(0);
    bool refuse = false;
    // `refuse` is captured by reference, so the test can change the answer later without a new
    // handler. The request is logged even when it is refused.
    tabs.OnChange = [&](TObject&, int newTab, bool& allow) {
        log.push_back("change to " + std::to_string(newTab));
        allow = !refuse;
    };
    // The only link from tabs to pages. It reads TabIndex(), so it relies on the new index being
    // in place before OnClick fires.
    tabs.OnClick = [&](TObject&) { notebook.SetPageIndex(tabs.TabIndex()); };
    notebook.OnPageChanged = [&](TObject&) { log.push_back("page " + notebook.ActivePage()); };
    form.Show();
    FormDriver person(form);

    EXPECT_EQ(notebook.PageIndex(), 0);
    EXPECT_TRUE(notebook.Page(0).Visible());
    EXPECT_FALSE(notebook.Page(1).Visible());
    EXPECT_TRUE(IsChild(notebook.Page(2).Handle(), form.Find<TGroupBox>("VelmoraConfig")->Handle()));

    EXPECT_TRUE(person.ChooseItem("TabSet", 2));
    EXPECT_EQ(log, (std::vector<std::string> { "change to 2", "page Velmora" }));
    EXPECT_TRUE(notebook.Page(2).Visible());
    EXPECT_FALSE(notebook.Page(0).Visible());

    log.clear();
    refuse = true;
    // True means the tab could be picked, not that the change went through: the handler refuses
    // it, and no page entry follows.
    EXPECT_TRUE(person.ChooseItem("TabSet", 1));
    EXPECT_EQ(log, std::vector<std::string> { "change to 1" });
    EXPECT_EQ(tabs.TabIndex(), 2) << "a refused change keeps the tab";

    log.clear();
    refuse = false;
    tabs.SetTabIndex(0); // in code: asked and clicked as well
    EXPECT_EQ(log, (std::vector<std::string> { "change to 0", "page Encode" }));
    // Captions are matched without regard to case: "decode" finds "Decode", page 1.
    notebook.SetActivePage("decode");
    EXPECT_EQ(notebook.PageIndex(), 1);
    // Pages run from 0 to 2; an index beyond them leaves the current page alone.
    notebook.SetPageIndex(7);
    EXPECT_EQ(notebook.PageIndex(), 1);
    EXPECT_FALSE(person.ChooseItem("TabSet", 5));
}

// The result has one edge more than there are captions: the left of each tab, then the end of the
// last. No captions still give the single edge 0.
TEST(TabEdges, TabsKeepTheirWidthUntilTheRowIsFullThenNarrowTheirMargins)
{
    struct Case {
        std::vector<int> captions;
        int width;
        std::vector<int> edges;
    };
    // A caption of 60 gets 12 pixels of margin, so 72. Three captions of 50 at the usual 64 would
    // need 192 of the 180 available, so each gets 60. Captions of 100 keep 2 pixels of margin, 102
    // each, even though the row then ends at 204, past its width of 150.
    const Case cases[] = {
        { {}, 100, { 0 } },
        { { 30, 40 }, 400, { 0, 64, 128 } },         // short captions: tabs of the usual width
        { { 60 }, 400, { 0, 72 } },                  // a long one: its margins about it
        { { 52, 52 }, 128, { 0, 64, 128 } },         // the row just fits
        { { 50, 50, 50 }, 180, { 0, 60, 120, 180 } }, // too wide: margins narrowed to fit
        { { 100, 100 }, 150, { 0, 102, 204 } },      // margins at the least: captions stay whole
    };
    for (const Case& c : cases)
        EXPECT_EQ(tab_edges(c.captions, c.width), c.edges) << c.width;
}

TEST_F(VclPages, ADrawnTabSetShowsEveryCaptionWholeAndClicksFindTheTabsDrawn)
{
    TForm form(nullptr, "TCONFIGURE");
    form.SetBounds(0, 0, 500, 100);
    auto& tabs = Make<TTabSet>(form, "TabSet");
    // Nine tabs of the usual 64 pixels would need 576, so a row of 470 forces narrower ones.
    tabs.SetBounds(0, 60, 470, 24);
    const std::vector<std::string> captions { "Encode", "Decode", "Velmora", "Tandrel", "ZIP/UNZIP", "Hook App", "TCP/IP", "E-Mail/Post", "Misc." };
    tabs.Tabs().Assign(captions);
    form.Show();
    gdi::render_window(form.Handle());

    // TextStyle is bold by default, so the regular weight has to be asked for. The 2 pixels added
    // below are the least margin seen in tab_edges.
    gdi::TextStyle regular;
    regular.bold = false;
    for (int i = 0; i < tabs.Tabs().Count(); ++i) {
        SCOPED_TRACE(captions[static_cast<std::size_t>(i)]);
        EXPECT_GE(tabs.TabLeft(i + 1) - tabs.TabLeft(i), gdi::measure_text(captions[static_cast<std::size_t>(i)], regular).x + 2);
        const int middle = (tabs.TabLeft(i) + tabs.TabLeft(i + 1)) / 2;
        SendMessage(tabs.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(middle, 4));
        EXPECT_EQ(tabs.TabIndex(), i);
    }
    EXPECT_LE(tabs.TabLeft(tabs.Tabs().Count()), tabs.Width()) << "the last tab ends inside the row";
    // TabLeft at Count() is the right end of the last tab. The index stays at the last tab because
    // the loop's final click chose it.
    const int beyond = tabs.TabLeft(tabs.Tabs().Count()) + 1;
    SendMessage(tabs.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(beyond, 4));
    EXPECT_EQ(tabs.TabIndex(), tabs.Tabs().Count() - 1) << "a click beyond the tabs chooses none";
}

TEST_F(VclPages, AFileListBoxListsTheMatchingFilesOfADirectory)
{
    const test_support::TempDir temp("vcl_files.");
    const std::filesystem::path& dir = temp.path();
    // Created out of order and partly in capitals, so the expected list shows both sorting and
    // lower case.
    for (const char* name : { "B.UUE", "a.uue", "c.txt" })
        std::ofstream(dir / name) << "x";
    // The directory's name fits the *.uue mask, so the mask alone would not keep it out of the
    // list.
    std::filesystem::create_directory(dir / "sub.uue");
    // The list box is given a DOS path: /tmp/x becomes Z:\tmp\x.
    std::string dos = "Z:" + dir.string();
    for (char& c : dos)
        if (c == '/')
            c = '\\';

    TForm form;
    auto& files = Make<TFileListBox>(form, "cl_DelFiles");
    files.SetDirectory(dos);
    EXPECT_EQ(files.Items().ToVector(), (std::vector<std::string> { "a.uue", "b.uue", "c.txt" }));
    files.SetMask("*.uue");
    EXPECT_EQ(files.Items().ToVector(), (std::vector<std::string> { "a.uue", "b.uue" })) << "no directories";
    files.SetMask("*.zip");
    // Update tells whether the directory could be listed, not whether files matched: true with no
    // matches here, false for the missing directory below.
    EXPECT_TRUE(files.Update());
    EXPECT_EQ(files.Items().Count(), 0);
    files.SetDirectory(dos + "\\missing");
    EXPECT_FALSE(files.Update());
    EXPECT_EQ(files.Items().Count(), 0);
}

} // namespace
