// Every form renders without a display into an image that shows it whole:
// a caption, no control outside its parent, every captioned control's text
// drawn, nothing blank.
#include "form_gallery.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

using form_gallery::FormShot;

// Counts the pixels of r that wanted accepts. The rectangle is clipped to the image and its right
// and bottom edges are left out, so an empty rectangle or one wholly outside gives 0.
int pixels(const gdi::Image& image, const RECT& r, const std::function<bool(gdi::Rgb)>& wanted)
{
    int n = 0;
    for (int y = std::max(0, r.top); y < std::min(image.height(), r.bottom); ++y)
        for (int x = std::max(0, r.left); x < std::min(image.width(), r.right); ++x)
            n += wanted(image.pixel(x, y)) ? 1 : 0;
    return n;
}

bool dark(gdi::Rgb p) { return p.r < 100 && p.g < 100 && p.b < 100; }

// The desktop is made and the forms are shown on the first call only; the tests share that one
// result and must not depend on which of them runs first.
const std::vector<FormShot>& shots()
{
    static const std::vector<FormShot> all = form_gallery::capture_every_form();
    return all;
}

TEST(FormGallery, EveryFormOfTheSuiteIsShown)
{
    std::set<std::string> names;
    // A form shown several times counts once here, and a form missing from the list below doesn't
    // fail the test.
    for (const auto& shot : shots())
        names.insert(shot.name);
    for (const char* form : { "TVelmoraWin", "TDirDialog", "TKZDialog", "TFILE_RENAME", "TFILE_EXISTS", "TDESC_TEXT", "TVIEW_RPT", "TNAME_PART", "TIGNOREPT", "TVMEDialog", "TVMDragDrop", "TVMDoneF", "TVMDoneShow", "TALL_ONE", "TZIP_NAME", "TDEL_FILE", "TAboutBox", "TFILETOOLS", "TCLEANDIR", "TCONFIGURE", "TVMEUnInstall", "TVMEUpgrade", "TVMEQueue" })
        EXPECT_TRUE(names.count(form)) << form << " was not shown";
}

TEST(FormGallery, EveryFormHasItsCaptionAndItsControlsInsideTheirParents)
{
    for (const auto& shot : shots()) {
        SCOPED_TRACE(shot.name + " \"" + shot.caption + "\"");
        EXPECT_FALSE(shot.caption.empty());
        EXPECT_FALSE(shot.controls.empty());
        for (const auto& c : shot.controls) {
            if (!c.visible)
                continue;
            SCOPED_TRACE(c.class_name + " \"" + c.text + "\"");
            EXPECT_GT(c.rect.right, c.rect.left);
            EXPECT_GT(c.rect.bottom, c.rect.top);
            // Both rectangles are in the form's image, so they compare without conversion; a
            // control may touch its parent's edge.
            EXPECT_GE(c.rect.left, c.parent_client.left);
            EXPECT_GE(c.rect.top, c.parent_client.top);
            EXPECT_LE(c.rect.right, c.parent_client.right);
            EXPECT_LE(c.rect.bottom, c.parent_client.bottom);
        }
    }
}

TEST(FormGallery, EveryCaptionedControlShowsItsTextAndNoFormIsBlank)
{
    for (const auto& shot : shots()) {
        SCOPED_TRACE(shot.name + " \"" + shot.caption + "\"");
        const RECT whole { 0, 0, shot.image.width(), shot.image.height() };
        // The caption bar is drawn, and the form is more than one colour.
        std::map<std::uint32_t, int> colours;
        // Every second pixel of every second row is enough to count colours, at a quarter of the
        // work.
        for (int y = 0; y < shot.image.height(); y += 2)
            for (int x = 0; x < shot.image.width(); x += 2) {
                const auto p = shot.image.pixel(x, y);
                ++colours[(p.r << 16) | (p.g << 8) | p.b];
            }
        EXPECT_GE(colours.size(), 3u);
        // Rows 1 to 17, without 20 pixels at each side: an image 300 wide gives 260 x 17 = 4420
        // pixels, of which over 100 must match. An image 40 wide or less leaves nothing to count
        // and fails.
        EXPECT_GT(pixels(shot.image, { 20, 1, shot.image.width() - 20, 18 }, [](gdi::Rgb p) { return p == gdi::colors::active_caption || p == gdi::colors::white; }), 100);
        EXPECT_GT(pixels(shot.image, whole, dark), 100);
        for (const auto& c : shot.controls) {
            if (!c.visible || c.text.empty())
                continue;
            // Text of other window classes isn't looked for in the image.
            const bool captioned = c.class_name == "button" || c.class_name == "static";
            if (!captioned)
                continue;
            SCOPED_TRACE(c.class_name + " \"" + c.text + "\"");
            // A disabled control draws its text grey.
            const auto text_pixel = [&c](gdi::Rgb p) { return c.enabled ? dark(p) : p == gdi::colors::shadow; };
            EXPECT_GT(pixels(shot.image, c.rect, text_pixel), 3) << "no text drawn";
        }
    }
}

} // namespace
