// The file tools' forms over the main window, answered by the answer
// script: joining a sequence and handing it on, splitting, and their refusals.
#include "dos_answers.h"
#include "main_window_fixture.h"
#include "tool_forms.h"

#include <velmora/clean_dirs.h>

#include <win/user.h>

#include <test_support/files.h>
#include <text/ascii.h>

#include <gtest/gtest.h>

#include <random>

namespace velmora::testing {
namespace {

using test_support::read_file;
using test_support::write_file;

// Headless, with a look at each form before the script answers it.
class CountingDriver final : public win::HeadlessDriver {
public:
    std::function<void(int shown)> before;
    win::FormAnswer show_form(const win::FormRequest& request) override
    {
        if (before)
            before(m_shown++);
        return HeadlessDriver::show_form(request);
    }

private:
    int m_shown { 0 };
};

class ToolForms : public MainWindowTest {
protected:
    ToolForms() { std::filesystem::create_directories(m_temp.directory() / "files"); }

    void answers(const std::string& text) { set_dos_answers(text); }
    std::string files_dir() const { return m_temp.dos_directory() + "files\\"; }
    std::filesystem::path file(const char* name) const { return m_temp.directory() / "files" / name; }
    std::vector<std::string> told() const
    {
        std::vector<std::string> texts;
        for (const auto& t : m_engine.told)
            texts.push_back(t.text.substr(0, 18));
        return texts;
    }
};

TEST_F(ToolForms, JoinsTheSequenceWithFullPathsAndHandsItOn)
{
    write_file(file("a.txt"), "alpha ");
    write_file(file("b.txt"), "beta ");
    m_temp.write("[Velmora]\nDirectory=" + files_dir() + "\n");
    answers("form name=TFILETOOLS answer=ft_SeqAdd field.ft_SeqFiles=b.txt\n"
            "form name=TFILETOOLS answer=ft_SeqAdd field.ft_SeqFiles=a.txt\n"
            "form name=TFILETOOLS answer=ft_SeqAdd field.ft_SeqFiles=b.txt\n"
            "form name=TFILETOOLS answer=Join field.ft_SeqInto=all.txt\n"
            // The same again: asked before it is overwritten, and No keeps it.
            "form name=TFILETOOLS answer=Join\n"
            // A target that is one of the sources is refused.
            "form name=TFILETOOLS answer=Join field.ft_SeqInto=" + files_dir() + "A.TXT\n"
            "form name=TFILETOOLS answer=Done\n");
    OpenFileTools(core(), m_window.window());
    EXPECT_EQ(read_file(file("all.txt")), "beta alpha beta ");
    EXPECT_EQ(read_file(file("a.txt")), "alpha ");
    EXPECT_EQ(told(), (std::vector<std::string> { "WARNING VMD1000: C", "ERROR VMD1008: The" }));
    EXPECT_EQ(m_temp.file().read_int("Join/Split", "LastActivePage"), 0);
    EXPECT_TRUE(core().state().current_list.empty()); // Done hands nothing on

    // A file of the sequence that is gone by the join is skipped, and the
    // join says so at its end.
    write_file(file("c.txt"), "gamma ");
    m_engine.told.clear();
    answers("form name=TFILETOOLS answer=ft_DelAll\n"
            "form name=TFILETOOLS answer=ft_SeqAdd field.ft_SeqFiles=c.txt\n"
            "form name=TFILETOOLS answer=ft_SeqAdd field.ft_SeqFiles=a.txt\n"
            "form name=TFILETOOLS answer=Join field.ft_SeqInto=skip.txt\n"
            "form name=TFILETOOLS answer=Done\n");
    // The file goes just before the answer that joins (the fourth form shown).
    auto counting = std::make_unique<CountingDriver>();
    counting->before = [this](int shown) {
        if (shown == 3)
            std::filesystem::remove(file("c.txt"));
    };
    win::set_display_driver(std::move(counting));
    OpenFileTools(core(), m_window.window());
    win::set_display_driver(std::make_unique<win::HeadlessDriver>());
    EXPECT_EQ(read_file(file("skip.txt")), "alpha ");
    EXPECT_EQ(told(), (std::vector<std::string> { "WARNING VMD1001: T", "WARNING VMD1009: 1" }));

    // -> Decode: the joined file becomes the job list, and the window runs it.
    std::filesystem::remove(file("all.txt"));
    std::filesystem::remove(file("skip.txt"));
    m_engine.told.clear();
    answers("form name=TFILETOOLS answer=ft_AddAll\n"
            "form name=TFILETOOLS answer=\"-> &Decode\" field.ft_SeqInto=all.uue\n");
    OpenFileTools(core(), m_window.window());
    EXPECT_EQ(read_file(file("all.uue")), "alpha beta ");
    EXPECT_EQ(core().state().current_list, (JobEntries { { text::to_lower(files_dir()) + "all.uue", 0, 1 } }));
    MSG msg;
    EXPECT_TRUE(PeekMessage(&msg, m_window.window(), WM_RUNJOBLIST, WM_RUNJOBLIST, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 1u);
}

TEST_F(ToolForms, SplitsIntoPartsAndRefusesAThousand)
{
    std::mt19937 generator(4);
    std::string original(25000, '\0');
    for (auto& c : original)
        c = static_cast<char>(generator());
    write_file(file("data.bin"), original);
    write_file(file("many.bin"), std::string(10000, 'x'));
    write_file(file("same.bak"), std::string(300, 'y'));
    m_temp.write("[Join/Split]\nLastActivePage=1\nSplitOption=1\nSplitBackup=1\nBackupExt=.BAK\n");
    answers("form name=TFILETOOLS answer=Split field.ft_ToSplit=" + files_dir() + "data.bin field.ft_NewSize=10000\n"
            "form name=TFILETOOLS answer=Split field.ft_ToSplit=" + files_dir() + "many.bin field.ft_NewSize=10\n"
            // Its backup would be the file itself.
            "form name=TFILETOOLS answer=Split field.ft_ToSplit=" + files_dir() + "SAME.BAK field.ft_NewSize=100\n"
            "form name=TFILETOOLS answer=Done\n");
    OpenFileTools(core(), m_window.window());
    EXPECT_TRUE(read_file(file("data.bak")) == original);
    EXPECT_TRUE(read_file(file("data.001")) == original.substr(0, 10000));
    EXPECT_TRUE(read_file(file("data.002")) == original.substr(10000, 10000));
    EXPECT_TRUE(read_file(file("data.003")) == original.substr(20000));
    EXPECT_FALSE(std::filesystem::exists(file("data.bin")));
    EXPECT_EQ(told(), (std::vector<std::string> { "ERROR VMD1010: A f", "ERROR VMD1004: Pro" }));
    EXPECT_TRUE(read_file(file("same.bak")) == std::string(300, 'y'));
    EXPECT_FALSE(std::filesystem::exists(file("same.002")));
    EXPECT_TRUE(read_file(file("many.bin")) == std::string(10000, 'x'));
    EXPECT_EQ(m_temp.file().read_int("Join/Split", "LastActivePage"), 1);
}

TEST_F(ToolForms, CleanDirectoriesDeletesInTheDirectoriesThatMayBeCleaned)
{
    std::filesystem::create_directories(m_temp.directory() / "files" / "sub");
    for (const char* name : { "a.uue", "b.rpt", "sub/keep.txt" })
        write_file(file(name), "x");
    write_file(m_temp.directory() / "filesdecoy.txt", "decoy");
    // Encode: the directory without its backslash; Decode: the program's own.
    std::string encode_dir = files_dir();
    encode_dir.pop_back();
    m_temp.write("[Encode]\nDirectory=" + encode_dir + "\n[Decode]\nDirectory=c:\\velmora\\\n");
    EXPECT_TRUE(DirsHaveFiles(1, m_temp.file(), false));

    // Cancel in the warning deletes nothing and keeps the settings.
    answers("form name=TCLEANDIR answer=OK field.cl_encode=1\n");
    OpenCleanDirs(core(), m_window.window());
    EXPECT_TRUE(std::filesystem::exists(file("a.uue")));
    EXPECT_EQ(told(), (std::vector<std::string> { "WARNING VMD0500: Y" }));

    m_engine.answers["PERMANENTLY"] = IDOK;
    answers("form name=TCLEANDIR answer=OK field.cl_encode=1 field.cl_decode=1\n");
    OpenCleanDirs(core(), m_window.window());
    EXPECT_FALSE(std::filesystem::exists(file("a.uue")));
    EXPECT_FALSE(std::filesystem::exists(file("b.rpt")));
    EXPECT_TRUE(std::filesystem::exists(file("sub/keep.txt")));
    EXPECT_TRUE(std::filesystem::exists(m_temp.directory() / "filesdecoy.txt"));
    EXPECT_EQ(m_temp.file().read_int("Velmora", "CleanEncode"), 1);
    EXPECT_EQ(m_temp.file().read_int("Velmora", "CleanDecode"), 0); // its box is disabled
    EXPECT_FALSE(DirsHaveFiles(1, m_temp.file(), false));
}

} // namespace
} // namespace velmora::testing
