// Windows rendered without a display: the frame parts where the layout
// says, every built-in control drawn inside its own rectangle with its
// text and state, popup menus, and the hit test mouse input uses.
#include <win/gdi.h>

#include <desktop/desktop.h>
#include <win/display.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

namespace {

using gdi::Rgb;

// Creates windows, controls and menus on a desktop without a display, renders them to images and
// checks layouts and pixels. Each test has its own fixture: the desktop comes first because the
// adopted task is built on it, and SetUp registers the class that frame needs. control adds
// visible children, in_image finds them in the picture and count_pixels counts the pixels of a
// given kind there. Text is judged by a lower bound on its ink, so the tests do not depend on
// exact glyph shapes.
class RenderTest : public ::testing::Test {
protected:
    desktop::Desktop desk;
    desktop::AdoptedTask host { desk, "GDITEST" };

    void SetUp() override
    {
        WNDCLASS wc;
        wc.lpfnWndProc = DefWindowProc;
        wc.lpszClassName = "GdiTestFrame";
        RegisterClass(&wc);
    }

    // The window sits at the screen's origin. The first test compares its image with the default
    // size of 320 by 240.
    HWND frame(DWORD style = WS_OVERLAPPEDWINDOW, int width = 320, int height = 240)
    {
        const HWND hwnd = CreateWindow("GdiTestFrame", "Render Test", style, 0, 0, width, height, 0, 0, 0, nullptr);
        ShowWindow(hwnd, SW_SHOWNORMAL);
        return hwnd;
    }

    // The rectangle is given by its edges in the parent's client coordinates, while CreateWindow
    // wants a width and a height. For a child window the menu argument carries the control's id.
    static HWND control(HWND parent, const char* cls, const char* text, DWORD style, RECT r, int id)
    {
        return CreateWindow(cls, text, WS_CHILD | WS_VISIBLE | style, r.left, r.top, r.right - r.left, r.bottom - r.top, parent,
            static_cast<HMENU>(id), 0, nullptr);
    }
};

// The right and bottom edges are excluded, as in any RECT. A predicate that is always true
// therefore returns the area.
int count_pixels(const gdi::Image& image, const RECT& r, const std::function<bool(Rgb)>& wanted)
{
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            n += wanted(image.pixel(x, y)) ? 1 : 0;
    return n;
}

// A child's rectangle in the image of its top-level window.
RECT in_image(HWND top, HWND child)
{
    // Both rectangles are in screen coordinates, so one subtraction places the child, frame
    // included, however deeply it is nested.
    RECT outer, r;
    GetWindowRect(top, &outer);
    GetWindowRect(child, &r);
    return { r.left - outer.left, r.top - outer.top, r.right - outer.left, r.bottom - outer.top };
}

TEST_F(RenderTest, FramePartsLieWhereTheLayoutSaysAndTheClientIsTheWindowsOwn)
{
    const HWND hwnd = frame();
    const HMENU bar = CreateMenu();
    const HMENU file = CreatePopupMenu();
    AppendMenu(file, MF_STRING, 101, "&Open");
    AppendMenu(bar, MF_POPUP, file, "&File");
    AppendMenu(bar, MF_STRING, 102, "&Help");
    // The bar has to be attached before the layout is taken, as frame_layout reads the menu and
    // the client's position from the window.
    SetMenu(hwnd, bar);
    // The caption is filled with the active colour only for the active window; otherwise it would
    // be white and the colour checks below would fail.
    SetActiveWindow(hwnd);

    const auto layout = gdi::frame_layout(hwnd);
    RECT client;
    GetClientRect(hwnd, &client);
    EXPECT_EQ(layout.client.right - layout.client.left, client.right);
    EXPECT_EQ(layout.client.bottom - layout.client.top, client.bottom);
    // The optional parts are dereferenced further down, so a missing one must end the test here.
    ASSERT_TRUE(layout.caption && layout.system_box && layout.minimize_box && layout.maximize_box && layout.menu_bar);
    ASSERT_EQ(layout.menu_items.size(), 2u);
    EXPECT_LT(layout.menu_items[0].right, layout.menu_items[1].right);
    EXPECT_LE(layout.menu_bar->bottom, layout.client.top);

    const auto image = gdi::render_window(hwnd);
    EXPECT_EQ(image.width(), 320);
    EXPECT_EQ(image.height(), 240);
    // The colour is sampled 40 columns in, which is clear of the system box with its 18 columns
    // and dividing line.
    const auto& c = *layout.caption;
    // The active caption is the caption colour, with the title's white text on it.
    EXPECT_EQ(image.pixel(c.left + 40, c.top + 2), gdi::colors::active_caption);
    EXPECT_GT(count_pixels(image, c, [](Rgb p) { return p == gdi::colors::white; }), 20);
    // Menu bar items carry ink; the client area is the dialog face.
    EXPECT_GT(count_pixels(image, layout.menu_items[0], [](Rgb p) { return p == gdi::colors::black; }), 5);
    // No child covers this point, so it shows the background that paint_client fills in before it
    // sends WM_PAINT.
    EXPECT_EQ(image.pixel(layout.client.left + 100, layout.client.top + 100), gdi::colors::face);
    // The open menu's item is highlighted.
    const auto open = gdi::render_window(hwnd, 0);
    // The item's text covers part of the highlight, so the count is only a lower bound.
    EXPECT_GT(count_pixels(open, layout.menu_items[0], [](Rgb p) { return p == gdi::colors::highlight; }), 50);
}

TEST_F(RenderTest, FramesFollowTheWindowStyle)
{
    struct Case {
        const char* name;
        DWORD style;
        bool caption, system, minimize, maximize;
        int border;
    };
    // The borders are 4 for the thick and the dialog frame and 1 for a single line. WS_BORDER and
    // WS_DLGFRAME are each half of WS_CAPTION, and the rows that set just one of them make sure
    // that half is not taken for a caption.
    const Case cases[] = {
        { "overlapped", WS_OVERLAPPEDWINDOW, true, true, true, true, 4 },
        { "single border, minimise only", WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, true, true, true, false, 1 },
        { "popup", WS_POPUP | WS_BORDER, false, false, false, false, 1 },
        { "popup with caption", WS_POPUP | WS_CAPTION | WS_SYSMENU, true, true, false, false, 1 },
        { "dialog frame", WS_POPUP | WS_DLGFRAME, false, false, false, false, 4 },
    };
    for (const auto& c : cases) {
        // Names the row in a failure message, since all rows share the same expectations.
        SCOPED_TRACE(c.name);
        const HWND hwnd = frame(c.style);
        const auto layout = gdi::frame_layout(hwnd);
        EXPECT_EQ(layout.caption.has_value(), c.caption);
        EXPECT_EQ(layout.system_box.has_value(), c.system);
        EXPECT_EQ(layout.minimize_box.has_value(), c.minimize);
        EXPECT_EQ(layout.maximize_box.has_value(), c.maximize);
        EXPECT_EQ(layout.border, c.border);
        const auto image = gdi::render_window(hwnd);
        EXPECT_EQ(image.pixel(0, 0), gdi::colors::black); // the outer edge of every frame
        // Each row's window goes before the next is made, so only one frame exists at a time.
        DestroyWindow(hwnd);
    }
}

TEST_F(RenderTest, EveryBuiltInControlDrawsItsTextAndStateInsideItsRectangle)
{
    const HWND hwnd = frame(WS_OVERLAPPEDWINDOW, 420, 320);
    struct Case {
        const char* cls;
        const char* text;
        DWORD style;
        RECT rect;
        // Runs once the control exists and before the picture is taken. It is null where text and
        // style already determine what is drawn.
        std::function<void(HWND)> prepare;
        std::function<bool(Rgb)> ink; // what must appear inside
        int at_least;
    };
    // Dark shades count as well as pure black, so the smoothed edges of glyphs add to the ink.
    auto black = [](Rgb p) { return p.r < 64 && p.g < 64 && p.b < 64; };
    auto lit = [](Rgb p) { return p == gdi::colors::highlight; };
    const Case cases[] = {
        { "button", "OK", BS_PUSHBUTTON, { 10, 10, 90, 34 }, nullptr, black, 10 },
        { "button", "&Default", BS_DEFPUSHBUTTON, { 100, 10, 180, 34 }, nullptr, black, 10 },
        { "button", "Check", BS_AUTOCHECKBOX, { 10, 40, 120, 60 }, [](HWND h) { SendMessage(h, BM_SETCHECK, 1, 0); }, black, 15 },
        { "button", "Radio", BS_AUTORADIOBUTTON, { 130, 40, 240, 60 }, [](HWND h) { SendMessage(h, BM_SETCHECK, 1, 0); }, black, 15 },
        { "button", "Group", BS_GROUPBOX, { 250, 10, 400, 90 }, nullptr, black, 50 },
        { "static", "A label of text", SS_LEFT, { 10, 70, 200, 88 }, nullptr, black, 20 },
        { "edit", "typed text", WS_BORDER, { 10, 100, 200, 122 }, nullptr, black, 20 },
        { "edit", "first line\r\nsecond line", WS_BORDER | ES_MULTILINE | WS_VSCROLL, { 210, 100, 400, 160 }, nullptr, black, 40 },
        { "listbox", "", WS_BORDER,
            { 10, 130, 200, 200 },
            [](HWND h) {
                for (const char* s : { "alpha", "beta", "gamma" })
                    SendMessage(h, LB_ADDSTRING, 0, win::lparam_from(s));
                // The index counts from 0, so this selects "beta". The row's highlight is what the
                // case counts, not its text.
                SendMessage(h, LB_SETCURSEL, 1, 0);
            },
            lit, 100 },
        { "combobox", "", CBS_DROPDOWNLIST,
            { 210, 170, 400, 260 },
            [](HWND h) {
                SendMessage(h, CB_ADDSTRING, 0, win::lparam_from("one"));
                // The selection puts "one" into the field of the closed box, which gives the case
                // its text to find.
                SendMessage(h, CB_SETCURSEL, 0, 0);
            },
            black, 20 },
    };
    // Handles are kept in the order of the cases, so that made[i] and cases[i] describe the same
    // control below.
    std::vector<HWND> made;
    int id = 10;
    for (const auto& c : cases) {
        const HWND h = control(hwnd, c.cls, c.text, c.style, c.rect, id++);
        ASSERT_TRUE(h) << c.cls;
        if (c.prepare)
            c.prepare(h);
        made.push_back(h);
    }
    // One picture is taken after all the controls are in place, so a control that painted over its
    // neighbour would spoil that neighbour's count or the gap.
    const auto image = gdi::render_window(hwnd);
    for (std::size_t i = 0; i < made.size(); ++i) {
        SCOPED_TRACE(std::string(cases[i].cls) + " \"" + cases[i].text + "\"");
        const RECT r = in_image(hwnd, made[i]);
        EXPECT_GE(count_pixels(image, r, cases[i].ink), cases[i].at_least);
    }
    // A control drawn inside its own rectangle only: the face between them stays clean.
    EXPECT_EQ(count_pixels(image, in_image(hwnd, made[0]), [](Rgb) { return true; }), 80 * 24);
    // The first button ends at 90 and the second begins at 100 in client coordinates. A column is
    // left out on each side, so the strip runs from 91 to 99 over the height of the first button.
    const RECT gap { in_image(hwnd, made[0]).right + 1, in_image(hwnd, made[0]).top, in_image(hwnd, made[1]).left - 1, in_image(hwnd, made[0]).bottom };
    EXPECT_EQ(count_pixels(image, gap, [](Rgb p) { return p != gdi::colors::face; }), 0);
}

TEST_F(RenderTest, FocusShowsTheCaretAndTheSelectionOfAnEdit)
{
    const HWND hwnd = frame();
    const HWND edit = control(hwnd, "edit", "selected", WS_BORDER, { 10, 10, 200, 32 }, 1);
    // Taken before the focus moves, to show that the highlight comes from the focus and selection
    // and not from the edit itself.
    const auto before = gdi::render_window(hwnd);
    SetFocus(edit);
    // The low word is the start of the selection and the high word its end, so 0 to 8 takes in all
    // of "selected".
    SendMessage(edit, EM_SETSEL, 0, MAKELPARAM(0, 8));
    const auto after = gdi::render_window(hwnd);
    const RECT r = in_image(hwnd, edit);
    auto lit = [](Rgb p) { return p == gdi::colors::highlight; };
    EXPECT_EQ(count_pixels(before, r, lit), 0);
    EXPECT_GT(count_pixels(after, r, lit), 100);
}

TEST_F(RenderTest, AMultiLineEditDrawsBothScrollBarsAndItsTextFromWhereItIsScrolled)
{
    const HWND hwnd = frame();
    const HWND edit = control(hwnd, "edit", "first line of text\r\nsecond line\r\nthird", ES_MULTILINE | WS_VSCROLL | WS_HSCROLL,
        { 10, 10, 210, 110 }, 1);
    const RECT r = in_image(hwnd, edit);
    const int bar = gdi::kScrollWidth;
    auto face = [](Rgb p) { return p == gdi::colors::face; };
    const auto picture = gdi::render_window(hwnd);
    // The strips leave out the arrow box at the near end, and at the far end the other arrow box
    // and the corner where the bars meet. Two pixels on either side keep clear of the bars' frame
    // lines.
    const RECT horizontal { r.left + bar, r.bottom - bar + 2, r.right - 2 * bar, r.bottom - 2 };
    const RECT vertical { r.right - bar + 2, r.top + bar, r.right - 2, r.bottom - 2 * bar };
    // This asks for more than four face pixels per column on average, which empty white text area
    // would not supply.
    EXPECT_GT(count_pixels(picture, horizontal, face), (horizontal.right - horizontal.left) * 4) << "the horizontal bar";
    EXPECT_GT(count_pixels(picture, vertical, face), (vertical.bottom - vertical.top) * 4) << "the vertical bar";

    // The character under the text's left edge is the first one scrolled to.
    const POINT left_edge { 4, 8 };
    // Nothing has been scrolled yet, so the left edge shows the very first character.
    EXPECT_EQ(gdi::edit_offset_at(edit, left_edge), 0u);
    // The low word scrolls by lines and the high word by columns. One line and three columns lead
    // to offset 18 + 2 + 3 = 23, since the line break counts as two characters.
    SendMessage(edit, EM_LINESCROLL, 0, MAKELPARAM(1, 3));
    EXPECT_EQ(gdi::edit_offset_at(edit, left_edge), std::string("first line of text\r\n").size() + 3) << "line 2, column 4";
    const auto scrolled = gdi::render_window(hwnd);
    // The scroll bars are left out of the comparison, because thumbs that move would count as
    // changes even if the text stood still.
    int changed = 0;
    for (int y = r.top; y < r.bottom - bar; ++y)
        for (int x = r.left; x < r.right - bar; ++x)
            changed += !(picture.pixel(x, y) == scrolled.pixel(x, y));
    EXPECT_GT(changed, 50) << "the text is drawn from there";
}

// Draws nothing, but measures edits as the drawing layer draws them.
class MeasuringDriver : public win::HeadlessDriver {
public:
    // Passes the question to the drawing layer, so that the edit scrolls by the same text widths
    // it is painted with.
    std::optional<win::EditFit> edit_fit(HWND edit, std::string_view line) override { return gdi::edit_fit(edit, line); }
};

TEST_F(RenderTest, AMultiLineEditKeepsItsCaretInsideTheTextItDraws)
{
    // Installed before the edit is created, so its scrolling is worked out with these measurements
    // from the start. The display layer takes ownership of the driver.
    win::set_display_driver(std::make_unique<MeasuringDriver>());
    const HWND hwnd = frame();
    std::string text;
    for (int i = 0; i < 30; ++i)
        text += (i ? "\r\n" : "") + (i == 7 ? std::string(60, 'w') + "!" : "line " + std::to_string(i));
    const HWND edit = control(hwnd, "edit", text.c_str(), ES_MULTILINE | WS_VSCROLL | WS_HSCROLL, { 10, 10, 210, 110 }, 1);
    RECT client {};
    GetClientRect(edit, &client);
    // The edit's scroll bars lie inside its client rectangle, so their width comes off both sides
    // to leave the text area.
    const int text_right = client.right - gdi::kScrollWidth;
    const int text_bottom = client.bottom - gdi::kScrollWidth;
    // The high word is the end of the selection. The selections set below are empty, so this is
    // also the caret.
    const auto caret = [&] { return static_cast<std::size_t>(HIWORD(static_cast<DWORD>(SendMessage(edit, EM_GETSEL, 0, 0)))); };
    const auto first_shown = [&] { return static_cast<int>(SendMessage(edit, EM_GETFIRSTVISIBLELINE, 0, 0)); };

    // Scans down the left edge for the first row whose character is at or past line_start. The
    // comparison is >= because a line scrolled sideways shows a later character there. A line
    // below the visible part gives text_bottom.
    const auto row_top = [&](std::size_t line_start) {
        for (int y = 0; y < text_bottom; ++y)
            if (gdi::edit_offset_at(edit, { 4, y }) >= line_start)
                return y;
        return text_bottom;
    };

    // The end of the long line: the boundary nearest the text's right edge
    // on its row is the caret's, after the last character.
    const auto long_line = static_cast<WORD>(text.find("www"));
    // An empty selection puts the caret at the start of the long line, and the End key then has to
    // scroll sideways to keep it in view.
    SendMessage(edit, EM_SETSEL, 0, MAKELPARAM(long_line, long_line));
    SendMessage(edit, WM_KEYDOWN, VK_END, 0);
    ASSERT_EQ(caret(), text.find('!') + 1);
    // Probing 3 pixels inside the right edge must give the caret's own offset; a line drawn
    // further left or right than it was measured would give another.
    EXPECT_EQ(gdi::edit_offset_at(edit, { text_right - 3, row_top(long_line) + 2 }), caret()) << "the line's end is drawn at the right edge";

    // The end of the text: the last line's row lies whole inside the text area.
    SendMessage(edit, EM_SETSEL, 0, MAKELPARAM(static_cast<WORD>(text.size()), static_cast<WORD>(text.size())));
    // Thirty lines do not fit into 100 pixels, so a caret at the end must have scrolled the view
    // beyond the long line.
    EXPECT_GT(first_shown(), 7);
    const int last = row_top(text.find("line 29"));
    // The row height is the distance between the last two lines. If neither were visible both
    // would be at text_bottom and the difference 0, which the assertion below catches.
    const int height = last - row_top(text.find("line 28"));
    ASSERT_GT(height, 0);
    EXPECT_LE(last + height, text_bottom) << "the last line is drawn whole";
}

TEST_F(RenderTest, PopupMenusLayOutEveryItemAndDrawTheHighlight)
{
    const HMENU menu = CreatePopupMenu();
    AppendMenu(menu, MF_STRING, 1, "&Encode...\tCtrl+E");
    AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenu(menu, MF_STRING | MF_GRAYED, 2, "&Grayed");
    AppendMenu(menu, MF_STRING | MF_CHECKED, 3, "&Checked");
    const auto layout = gdi::popup_layout(menu);
    ASSERT_EQ(layout.items.size(), 4u);
    // A separator is 8 rows high and an ordinary item 17.
    EXPECT_LT(layout.items[1].bottom - layout.items[1].top, layout.items[0].bottom - layout.items[0].top);
    // Each item must start on the row where the one before it ends, so that no gap lies between
    // them.
    for (std::size_t i = 1; i < layout.items.size(); ++i)
        EXPECT_EQ(layout.items[i].top, layout.items[i - 1].bottom);

    // An index of -1 highlights nothing, which gives the picture to compare the lit one with.
    const auto plain = gdi::render_popup(menu, -1);
    const auto lit = gdi::render_popup(menu, 0);
    EXPECT_EQ(plain.width(), layout.width);
    EXPECT_EQ(plain.height(), layout.height);
    auto highlight = [](Rgb p) { return p == gdi::colors::highlight; };
    auto black = [](Rgb p) { return p == gdi::colors::black; };
    auto gray = [](Rgb p) { return p == gdi::colors::shadow; };
    EXPECT_EQ(count_pixels(plain, layout.items[0], highlight), 0);
    EXPECT_GT(count_pixels(lit, layout.items[0], highlight), 200);
    EXPECT_GT(count_pixels(plain, layout.items[0], black), 20); // label and accelerator text
    EXPECT_GT(count_pixels(plain, layout.items[2], gray), 10);  // the grayed item
    // The tick's strokes stay within columns 4 to 11 of the item and the label starts at 16, so
    // black in the first 14 columns can only be the check mark.
    EXPECT_GT(count_pixels(plain, { layout.items[3].left, layout.items[3].top, layout.items[3].left + 14, layout.items[3].bottom }, black), 4); // its check mark
    DestroyMenu(menu);
}

TEST_F(RenderTest, MouseInputFindsTheDeepestVisibleChild)
{
    const HWND hwnd = frame();
    // The group has no border, so its client area starts at its corner, 10, 10. The inner button
    // at 20, 20 therefore begins at 30, 30 in the frame, which puts 35, 35 inside it and 15, 15 on
    // the group alone.
    const HWND group = control(hwnd, "GdiTestFrame", "", 0, { 10, 10, 210, 110 }, 1);
    const HWND inner = control(group, "button", "Inner", BS_PUSHBUTTON, { 20, 20, 100, 44 }, 2);
    const HWND hidden = control(hwnd, "button", "Hidden", BS_PUSHBUTTON, { 220, 10, 300, 34 }, 3);
    ShowWindow(hidden, SW_HIDE);
    EXPECT_EQ(gdi::child_at(hwnd, { 35, 35 }), inner);
    EXPECT_EQ(gdi::child_at(hwnd, { 15, 15 }), group);
    // This point lies within the hidden button's rectangle, yet the frame is found because
    // child_at passes over invisible children.
    EXPECT_EQ(gdi::child_at(hwnd, { 230, 20 }), hwnd);
    EXPECT_EQ(gdi::child_at(hwnd, { 300, 200 }), hwnd);
}

TEST_F(RenderTest, ImagesRoundTripThroughPng)
{
    const HWND hwnd = frame();
    const auto image = gdi::render_window(hwnd);
    // The process id in the name keeps test runs at the same time from sharing a file.
    const auto path = (std::filesystem::temp_directory_path() / ("gdi_render_" + std::to_string(::getpid()) + ".png")).string();
    ASSERT_TRUE(image.save_png(path));
    const auto back = gdi::Image::load_png(path);
    // The file is removed before the checks, so it does not stay behind when one fails, and the
    // last line can test that loading a missing file gives no image.
    std::filesystem::remove(path);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->width(), image.width());
    EXPECT_EQ(back->pixel(50, 100), image.pixel(50, 100));
    EXPECT_FALSE(gdi::Image::load_png(path));
}

} // namespace
