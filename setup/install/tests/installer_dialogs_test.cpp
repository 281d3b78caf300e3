// The installer's dialogs on a headless desktop, answered by the answer
// script, and its drawing rendered without a display.
#include <install/installer.h>
#include <install/installer_dialogs.h>
#include <install/installer_drawing.h>

#include <desktop/desktop.h>
#include <win/dialog.h>
#include <win/display.h>
#include <win/dos.h>
#include <win/profile.h>
#include <win/user.h>

#include <test_support/files.h>
#include <test_support/temp_dir.h>

#include <gtest/gtest.h>

#include "setup_test_support.h"

#include <cairo.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

namespace fs = std::filesystem;

namespace {

using setup_test::box_texts;
using setup_test::script_of;

// The same handle serves for the dialog registration, the window class, the main window and the
// state, so all of them belong to one instance.
constexpr HINSTANCE kInstance = 0x50;

// Runs the installer's dialogs one at a time, with no INSTALL run around them: the test itself
// becomes the INSTALL task on a fresh desktop, and the state that a run would build up is filled
// in by hand. A test sets its answers, calls the dialog's function directly, and then reads the
// result, the state and the record of what was shown.
class InstallerDialogs : public ::testing::Test {
protected:
    InstallerDialogs()
    {
        // The directory cases need both an existing C:\VELMORA and a child in it, which the list
        // shows as [bin].
        fs::create_directories(m_temp.path() / "c" / "velmora" / "bin");
        ::setenv("VELMORA_ROOT", (m_temp.path() / "c").c_str(), 1);
        m_desk = std::make_unique<desktop::Desktop>();
        m_task = std::make_unique<desktop::AdoptedTask>(*m_desk, "INSTALL");
        // Script and event record belong to the process, not to the fixture, so whatever an
        // earlier test left is dropped here.
        win::set_answer_script(std::nullopt);
        win::clear_shown_events();
        install::register_installer_dialogs(kInstance);
        WNDCLASS wc;
        wc.lpfnWndProc = DefWindowProc;
        wc.hInstance = kInstance;
        wc.lpszClassName = "TestInstallerMain";
        RegisterClass(&wc);
        state.instance = kInstance;
        // The dialogs get this window as their owner; its procedure is plain DefWindowProc, so
        // nothing of the installer's own main window takes part.
        state.main_window = CreateWindow("TestInstallerMain", "Install", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 640, 480, 0,
            0, kInstance, nullptr);
        // RunVersion notes the old version in this file, so it has to exist under the root that
        // script_path reaches as C:\WORK\INSTALL.INF.
        test_support::write_file(c("work/install.inf"), "[Install]\r\nVersionField=Velmora\r\n");
        state.script_path = "C:\\WORK\\INSTALL.INF";
        state.product_ini = "velmora.ini";
        state.source_dir = "c:\\velmora\\";
    }
    ~InstallerDialogs() override
    {
        // The task was made on the desktop and must go before it. The temporary directory follows
        // later, with the members, so it outlives both.
        m_task.reset();
        m_desk.reset();
        ::unsetenv("VELMORA_ROOT");
    }

    fs::path c(const std::string& relative) const { return m_temp.path() / "c" / relative; }
    // Clears the events along with setting the script, so that a later look at the shown events
    // covers only the dialogs opened since this call.
    void answer(const std::string& text) const
    {
        win::set_answer_script(script_of(text));
        win::clear_shown_events();
    }

    test_support::TempDir m_temp { "velmora-install-dialogs-" };
    std::unique_ptr<desktop::Desktop> m_desk;
    std::unique_ptr<desktop::AdoptedTask> m_task;
    install::InstallerState state;
};

TEST_F(InstallerDialogs, SkipOffersInstallOnlyWhereAsked)
{
    struct Case {
        bool offer;
        const char* answer;
        int result;
        bool install_all;
    };
    // Offer and answer are crossed: "Install All" gives IDOK and sets the flag when offered, but
    // the same answer without the offer ends as IDCANCEL with the flag still false.
    const Case cases[] = {
        { true, "Install All", IDOK, true },
        { true, "Install", IDOK, false },
        { true, "Skip", IDCANCEL, false },
        { false, "Install All", IDCANCEL, false }, // disabled: nothing but Skip ends it
        { false, "", IDCANCEL, false },             // the default is Skip
    };
    for (const auto& c : cases) {
        // The cases share one state: the first leaves install_all true, and without this reset the
        // second would fail on it.
        state.install_all = false;
        answer(std::string("dialog name=SKIP answer=\"") + c.answer + "\"\n");
        EXPECT_EQ(install::RunSkip(state, state.main_window, "Source file \"a.exe\" is older than existing file...", c.offer),
            c.result)
            << c.answer << " " << c.offer;
        EXPECT_EQ(state.install_all, c.install_all) << c.answer;
        ASSERT_FALSE(win::shown_events().empty());
        // The beep has to be the first event, ahead of the dialog itself.
        EXPECT_EQ(win::shown_events().front().kind, win::ShownEvent::Kind::Beep);
        EXPECT_EQ(win::shown_events().front().style, MB_ICONASTERISK);
    }
}

TEST_F(InstallerDialogs, VersionListsTheInstalledVersionOrTheUpgradeLevels)
{
    struct Case {
        // Contents of windows/velmora.ini; an empty text means that no installed version can be
        // found there.
        const char* product;
        // Lines added to the [Install] section, from which the list of versions is filled.
        const char* levels;
        const char* answer;
        int result;
        const char* old_version;
        std::vector<std::string> boxes;
    };
    // The installed "v2.6" comes back as "2.6", without its v. Where the list is used, field.201
    // counts from 0, so 1 picks UpgradeLevel2, "2.5". With no levels at all, entry 0 is "Unknown",
    // and with levels but no choice the dialog refuses.
    const Case cases[] = {
        { "[Velmora]\r\nVersion=v2.6\r\n", "", "dialog name=VERSION answer=OK\n", IDOK, "2.6", {} },
        { "", "UpgradeLevel1=2.0\r\nUpgradeLevel2=2.5\r\nUpgradeLevel3=Unknown\r\nUpgradeLevel4=9\r\n",
            "dialog name=VERSION field.201=1 answer=OK\n", IDOK, "2.5", {} },
        { "", "", "dialog name=VERSION field.201=0 answer=OK\n", IDOK, "Unknown", { "Installer cannot determine the previous version!" } },
        { "", "UpgradeLevel1=2.0\r\n", "dialog name=VERSION answer=OK\n", IDCANCEL, "",
            { "You must first SELECT a version from which to Upgrade!" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        // The loop variable hides the fixture's c(), hence the this->.
        test_support::write_file(this->c("windows/velmora.ini"), c.product);
        // Writing the script anew also removes the OldVersion that the case before left in it.
        test_support::write_file(this->c("work/install.inf"), std::string("[Install]\r\nVersionField=Velmora\r\n") + c.levels);
        answer(c.answer);
        EXPECT_EQ(install::RunVersion(state, state.main_window), c.result);
        char old[64] = {};
        // Read back from the script itself, since that is where the dialog leaves its choice. The
        // empty default shows that a cancelled dialog wrote nothing.
        GetPrivateProfileString("Install", "OldVersion", "", old, sizeof old, state.script_path.c_str());
        EXPECT_STREQ(old, c.old_version);
        const auto boxes = box_texts();
        // Guards the indexing below. A case that names boxes checks just the leading ones; a case
        // that names none allows none.
        ASSERT_GE(boxes.size(), c.boxes.size());
        for (std::size_t i = 0; i < c.boxes.size(); ++i)
            EXPECT_EQ(boxes[i], c.boxes[i]);
        if (c.boxes.empty()) {
            EXPECT_TRUE(boxes.empty());
        }
    }
}

TEST_F(InstallerDialogs, TheDirectoryDialogCreatesRefusesAndReturnsLowerCaseWithABackslash)
{
    // 3 + 40 + 1 + 40 = 84 characters, over the limit of 79, while each single name stays short.
    const std::string long_path = "c:\\" + std::string(40, 'a') + "\\" + std::string(40, 'b');
    struct Case {
        const char* name;
        std::string start;
        bool may_create;
        std::string answers;
        int result;
        std::string path;
        std::vector<std::string> boxes;
        // Relative to the temporary directory and in host spelling, so the case of the letters
        // counts.
        std::optional<fs::path> made;
    };
    // Field 101 is the typed path, field 103 the list entry. The typed D:\New\App is returned as
    // d:\new\app\, yet the directory on the host keeps the typed case, d/New/App. A refused path
    // leaves the caller's path as it was.
    const Case cases[] = {
        { "an existing directory", "c:\\velmora\\", false, "dialog name=DIR_SELECT answer=OK\n", IDOK, "c:\\velmora\\", {}, {} },
        { "a list entry taken into the path", "c:\\velmora", false,
            "dialog name=DIR_SELECT field.103=[bin] answer=OK\n", IDOK, "c:\\velmora\\bin\\", {}, {} },
        { "the way up", "c:\\velmora\\bin", false, "dialog name=DIR_SELECT field.103=[..] answer=OK\n", IDOK, "c:\\velmora\\",
            {}, {} },
        { "a new path, made level by level", "c:\\velmora\\", true,
            "dialog name=DIR_SELECT field.101=D:\\New\\App answer=OK\nbox text=\"create it\" answer=Yes\n", IDOK,
            "d:\\new\\app\\", { "The selected directory does not exist...create it?" }, fs::path("d/New/App") },
        { "no creation asked: it stays", "c:\\gone\\", false, "dialog name=NEW_DIR_SELECT field.101=c:\\gone answer=OK\n",
            IDCANCEL, "c:\\gone\\", {}, {} },
        { "a path longer than 79 is refused, not cut", "c:\\velmora\\", true,
            "dialog name=DIR_SELECT field.101=" + long_path + " answer=OK\n", IDCANCEL, "c:\\velmora\\",
            { "The selected directory path is too long (at most 79 characters)..." }, {} },
        { "an invalid drive", "c:\\velmora\\", true, "dialog name=DIR_SELECT field.101=q:\\x answer=OK\n", IDCANCEL,
            "c:\\velmora\\", { "Invalid Drive Specification..." }, {} },
    };
    // D: gets a directory of its own for the creation case. Q: is given none, which makes q:\x an
    // invalid drive.
    kernel::drives().set_drive('D', m_temp.path() / "d");
    fs::create_directories(m_temp.path() / "d");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        answer(c.answers);
        std::string path = c.start;
        const std::string resource = install::ChooseDirDialog(state, path);
        EXPECT_EQ(resource, DirectoryExists(c.start) ? "DIR_SELECT" : "NEW_DIR_SELECT");
        // Taken right before the dialog, which may change the current directory while the user
        // browses.
        const std::string before = kernel::current_directory().value();
        EXPECT_EQ(install::RunInstallDirDialog(state, state.main_window, resource, path, "Destination Directory", c.may_create),
            c.result);
        EXPECT_EQ(path, c.path);
        EXPECT_EQ(kernel::current_directory().value(), before) << "the current directory comes back";
        const auto boxes = box_texts();
        ASSERT_GE(boxes.size(), c.boxes.size());
        for (std::size_t i = 0; i < c.boxes.size(); ++i)
            EXPECT_EQ(boxes[i], c.boxes[i]);
        if (c.made) {
            EXPECT_TRUE(fs::is_directory(m_temp.path() / *c.made));
        }
        // Had the long path been cut or made level by level before the refusal, its first level
        // would be here.
        EXPECT_FALSE(fs::exists(m_temp.path() / "c" / std::string(40, 'a')));
        // Finds the first form among the events, passing over beeps and message boxes.
        const auto* form = [&]() -> const win::ShownEvent* {
            for (const auto& e : win::shown_events())
                if (e.kind == win::ShownEvent::Kind::Form)
                    return &e;
            return nullptr;
        }();
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->caption, "Destination Directory");
    }
}

TEST_F(InstallerDialogs, NewDriveAsksForTheDiskAndItsSourceButtonChoosesTheSource)
{
    // The directory typed without a final backslash arrives in source_dir with one.
    answer("dialog name=NEW_DRIVE answer=Source...\ndialog name=DIR_SELECT field.101=c:\\velmora\\bin answer=OK\n");
    EXPECT_EQ(install::RunNewDrive(state, state.main_window, "Please Insert Disk 2 in C:\\VELMORA\\"), IDOK);
    EXPECT_EQ(state.source_dir, "c:\\velmora\\bin\\");
    answer("dialog name=NEW_DRIVE answer=Cancel\n");
    EXPECT_EQ(install::RunNewDrive(state, state.main_window, "Please Insert Disk 3 in C:\\VELMORA\\"), IDCANCEL);
}

gdi::Rgb pixel_of(const gdi::Image& image, int x, int y) { return image.pixel(x, y); }

TEST(InstallerDrawing, TheBackgroundSteps64BluesFromTheTopLeftCorner)
{
    // Each rectangle is 640 / 64 = 10 pixels narrower than the one before and 4 steps bluer: the
    // last has 63 * 4 = 252, and number 31, the last to reach x = 320, has 31 * 4 = 124. Pixel 629
    // is the last column of the second.
    const gdi::Image image = install::build_background(640, 480);
    EXPECT_EQ(pixel_of(image, 0, 0), (gdi::Rgb { 0, 0, 252 })) << "every rectangle holds the corner";
    EXPECT_EQ(pixel_of(image, 639, 479), (gdi::Rgb { 0, 0, 0 })) << "only the first, black";
    EXPECT_EQ(pixel_of(image, 320, 240), (gdi::Rgb { 0, 0, 124 })) << "rectangles 0 to 31 hold the centre";
    EXPECT_EQ(pixel_of(image, 629, 0), (gdi::Rgb { 0, 0, 4 })) << "the second is 10 pixels narrower";
}

TEST(InstallerDrawing, TheProgressBarMasksItsShareInBlue)
{
    struct Case {
        long done;
        long total;
        int percent;
        int blue_to; // the bar's right edge
    };
    // The edge comes from the ratio, not from the rounded percentage: 2 of 3 gives 200 * 2 / 3 =
    // 133, where 66 percent would give 132. A total of 0 counts as 0 percent, and 7 of 3 stops at
    // 100.
    const Case cases[] = { { 1, 4, 25, 50 }, { 0, 0, 0, 0 }, { 3, 3, 100, 200 }, { 7, 3, 100, 200 }, { 2, 3, 66, 133 } };
    for (const auto& c : cases) {
        gdi::Image image(200, 20);
        cairo_t* cr = cairo_create(image.surface());
        {
            // The inner block ends the canvas before the cairo context it draws on is destroyed.
            gdi::CairoCanvas canvas(cr);
            install::paint_progress(canvas, { 0, 0, 200, 20 }, c.done, c.total);
        }
        cairo_destroy(cr);
        // Cairo may hold drawing back; the flush brings it into the surface before pixels are read
        // directly.
        cairo_surface_flush(image.surface());
        EXPECT_EQ(install::progress_percent(c.done, c.total), c.percent);
        if (c.blue_to > 0) {
            EXPECT_EQ(pixel_of(image, 1, 1), (gdi::Rgb { 0, 0, 192 })) << "grey masked by blue";
            EXPECT_EQ(pixel_of(image, c.blue_to - 1, 1), (gdi::Rgb { 0, 0, 192 }));
        }
        // A full bar has its edge at 200, outside the image, so there is no grey pixel to look at.
        if (c.blue_to < 200) {
            EXPECT_EQ(pixel_of(image, c.blue_to, 1), (gdi::Rgb { 192, 192, 192 })) << c.done << "/" << c.total;
        }
        // The figure is drawn in dark grey (masked where the bar lies over it).
        bool text_seen = false;
        for (int x = 80; x < 120; ++x)
            for (int y = 2; y < 18; ++y) {
                const gdi::Rgb p = pixel_of(image, x, y);
                // One pixel in either full colour is enough: 128 grey on the bare ground, or the
                // same masked to its blue part under the bar.
                text_seen = text_seen || p == gdi::Rgb { 128, 128, 128 } || p == gdi::Rgb { 0, 0, 128 };
            }
        EXPECT_TRUE(text_seen) << c.percent << "%";
    }
}

} // namespace
