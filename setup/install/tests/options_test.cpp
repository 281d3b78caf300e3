// The OPTIONS dialog and its copy on a headless desktop: every result of
// the version installer handled on its own, files installed by version
// from a package directory, the upgrade of an older installation with its
// settings rules, and an install.inf whose names try to leave the
// destination.
#include <install/install_names.h>
#include <install/installer.h>
#include <install/options.h>

#include <apps/notepad.h>
#include <desktop/desktop.h>
#include <win/display.h>
#include <win/dos.h>
#include <win/gdi.h>
#include <win/module.h>
#include <win/profile.h>
#include <win/user.h>
#include <win/version.h>

#include <test_support/files.h>
#include <test_support/programs.h>
#include <test_support/temp_dir.h>

#include <gtest/gtest.h>

#include "installer_desktop.h"
#include "setup_test_support.h"

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using setup_test::box_texts;

// The table pins single results and the ranking of combined ones; the loops after it sweep all 32
// single bits (a == b) and the 496 pairs, 528 values, to show that zero alone means installed. A
// bit that gets a new row in classify_install_result needs its own row here, since the sweep rules
// out Installed and says nothing about the action chosen.
TEST(InstallResults, EveryBitOnItsOwnAndTheGravestOfACombination)
{
    using install::ResultAction;
    using install::classify_install_result;
    struct Case {
        DWORD result;
        ResultAction action;
    };
    // The combined rows fix the order of the tests. A full disk beats an older source, an
    // unreadable source beats write protection, and a file in use beats write protection.
    // VIF_TEMPFILE changes nothing beside a known reason but is a problem alone. VIF_BUFFTOOSMALL
    // with VIF_SRCOLD gives Problems, so a bit without a row of its own outranks the version
    // reasons and the user is not asked about an older file.
    const Case cases[] = {
        { 0, ResultAction::Installed },
        { VIF_MISMATCH, ResultAction::RetryForced },
        { VIF_TEMPFILE | VIF_MISMATCH, ResultAction::RetryForced },
        { VIF_TEMPFILE | VIF_MISMATCH | VIF_DIFFTYPE, ResultAction::RetryForced },
        { VIF_DIFFTYPE, ResultAction::RetryForced },
        { VIF_TEMPFILE | VIF_MISMATCH | VIF_SRCOLD, ResultAction::SourceOld },
        { VIF_SRCOLD, ResultAction::SourceOld },
        { VIF_DIFFLANG, ResultAction::DifferentLanguage },
        { VIF_DIFFCODEPG, ResultAction::DifferentCodePage },
        { VIF_SRCOLD | VIF_DIFFLANG | VIF_DIFFTYPE | VIF_MISMATCH, ResultAction::SourceOld },
        { VIF_WRITEPROT, ResultAction::WriteProtected },
        { VIF_TEMPFILE | VIF_WRITEPROT, ResultAction::WriteProtected },
        { VIF_FILEINUSE, ResultAction::FileInUse },
        { VIF_ACCESSVIOLATION, ResultAction::AccessViolation },
        { VIF_SHARINGVIOLATION, ResultAction::SharingViolation },
        { VIF_CANNOTCREATE, ResultAction::CannotCreate },
        { VIF_CANNOTDELETE, ResultAction::CannotDelete },
        { VIF_CANNOTRENAME, ResultAction::CannotRename },
        { VIF_OUTOFSPACE, ResultAction::OutOfSpace },
        { VIF_OUTOFMEMORY, ResultAction::OutOfMemory },
        { VIF_CANNOTREADSRC, ResultAction::CannotReadSource },
        { VIF_TEMPFILE, ResultAction::Problems },
        { VIF_CANNOTDELETECUR, ResultAction::Problems },
        { VIF_CANNOTREADDST, ResultAction::Problems },
        { VIF_BUFFTOOSMALL | VIF_MISMATCH | VIF_SRCOLD, ResultAction::Problems },
        { 0x00800000, ResultAction::Problems },
        { VIF_TEMPFILE | VIF_MISMATCH | VIF_SRCOLD | VIF_OUTOFSPACE, ResultAction::OutOfSpace },
        { VIF_WRITEPROT | VIF_CANNOTREADSRC, ResultAction::CannotReadSource },
        { VIF_MISMATCH | VIF_CANNOTCREATE, ResultAction::CannotCreate },
        { VIF_FILEINUSE | VIF_WRITEPROT, ResultAction::FileInUse },
    };
    // A mismatch prints the result in hexadecimal, so the row can be found by its bits: the
    // unknown bit shows as 800000.
    for (const auto& c : cases)
        EXPECT_EQ(classify_install_result(c.result), c.action) << std::hex << c.result;

    // No result with a bit set is ever taken as installed.
    for (int a = 0; a < 32; ++a)
        for (int b = a; b < 32; ++b)
            EXPECT_NE(classify_install_result((DWORD { 1 } << a) | (DWORD { 1 } << b)), ResultAction::Installed) << a << ' ' << b;
}

// NormalizeDir looks at the disk, so the test needs a real directory; the destination "c:\dest\"
// is merely handed back as text and does not have to exist.
TEST(NormalizeDir, AnOldDirectoryThatExistsStaysElseTheDestination)
{
    test_support::TempDir temp("velmora-normalize-");
    fs::create_directories(temp.path() / "old/app");
    // Drive Z: stands for the root of the host's file system, so a host path becomes a DOS path by
    // putting "Z:" in front and turning the slashes round: /tmp/x gives Z:\tmp\x.
    std::string old = "Z:" + (temp.path() / "old/app").string();
    std::replace(old.begin(), old.end(), '/', '\\');
    EXPECT_EQ(install::NormalizeDir(old, "c:\\dest\\"), old + "\\");
    // Two trailing backslashes are stripped and one is put back, so the result equals that of the
    // bare path.
    EXPECT_EQ(install::NormalizeDir(old + "\\\\", "c:\\dest\\"), old + "\\");
    // The parent exists but "gone" does not; the answer is the destination, not the nearest
    // existing parent.
    EXPECT_EQ(install::NormalizeDir(old + "\\gone", "c:\\dest\\"), "c:\\dest\\");
    EXPECT_EQ(install::NormalizeDir("", "c:\\dest\\"), "c:\\dest\\");
    // The input has four characters, Z, colon and two backslashes. One backslash goes, then the
    // length is 3 and stripping stops; without that limit "Z:" would be left, which names a drive
    // and not its root.
    EXPECT_EQ(install::NormalizeDir("Z:\\\\", "c:\\dest\\"), "Z:\\") << "a root keeps its backslash";
}

// One call of the version installer as the copy made it.
struct Call {
    // The name under which the file is to be installed; the result test tells its two files apart
    // by it.
    std::string dest_name;
    // The VIFF_ flags of this call, which show whether it was a first try or a forced one.
    UINT flags;
};

// The entry registered for INSTALL is a plain function pointer and cannot carry a test's data, so
// the hooks reach it through this global. They are copied when the OPTIONS dialog starts; a test
// has to set them before it calls run_installer.
install::OptionsHooks g_hooks;

// Takes the place of InstallWinMain and supplies the step after the welcome. The second step, the
// program group, is left empty and therefore passed over, so a successful copy ends here without
// the GROUPNAME dialog although Program Manager is running.
int test_install_main(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int)
{
    return install::RunInstaller(instance, commandLine ? commandLine : "",
        { [](install::InstallerState& state) { install::RunOptionsDialog(state, g_hooks); }, {} });
}

using setup_test::has_line;

// The log is read from disk after the run, as whole lines without their CR LF, so the checks
// compare complete lines and not parts of them.
std::vector<std::string> log_lines(const fs::path& path) { return setup_test::crlf_lines(test_support::read_file(path)); }

// The index of a line, or lines.size().
std::size_t line_at(const std::vector<std::string>& lines, const std::string& line)
{
    // A missing line gives the size of the list, which is no valid index: check the result before
    // using it as one. In a comparison of two positions a missing line counts as the last.
    return static_cast<std::size_t>(std::find(lines.begin(), lines.end(), line) - lines.begin());
}

// Appends a version record to the contents, which is how a text such as "old tool" becomes a file
// with a version. The version string must be one that parse_version accepts, because its result is
// dereferenced without a test. The type is App for all of them, so two stamped files differ in
// version and contents but not in type.
std::string with_stamp(std::string contents, const char* version)
{
    ver::VersionStamp s;
    s.version = *ver::parse_version(version);
    s.type = ver::FileType::App;
    const auto record = ver::encode_stamp(s);
    contents.append(record.begin(), record.end());
    return contents;
}

// The regular files and links under a directory, relative, but for those under `skip`.
std::set<std::string> files_under(const fs::path& root, const std::vector<fs::path>& skip = {})
{
    // Names only: changed contents and new empty directories do not show in this set, so a test
    // that cares about them checks them itself.
    std::set<std::string> files;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        // A skipped directory is neither listed nor entered. Without the call that stops the
        // recursion, `continue` would leave out the directory but still walk through its files.
        if (std::find(skip.begin(), skip.end(), it->path()) != skip.end()) {
            it.disable_recursion_pending();
            continue;
        }
        // is_directory() follows links, so a link to a directory would be dropped without the
        // second test. The iterator does not descend into such a link by default; the link is
        // listed by its own name and its target is not.
        if (!it->is_directory() || it->is_symlink())
            files.insert(fs::relative(it->path(), root).string());
    }
    return files;
}

// Joins the headless desktop to the test entry above and runs whole installations into C:\APP. One
// test may call run_installer several times: the log, the shown events and the answers start
// afresh with each run, while C:\APP, C:\PACKAGE and the Windows directory keep what the run
// before left.
class Options : public InstallerDesktop {
protected:
    Options()
        : InstallerDesktop(&test_install_main)
    {
        // The base class has made the temporary drive by now, so c() can be used. C:\APP exists
        // from the start, which lets a test put old files or links into it before the run.
        fs::create_directories(c("app"));
        g_hooks = {};
    }
    // Hooks set by a test capture its local variables by reference. Emptying the global here keeps
    // such a function from outliving them into the next test.
    ~Options() override { g_hooks = {}; }

    // Runs INSTALL on C:\PACKAGE to its end with the destination C:\APP,
    // `answers` first; answers the log question last. The log's lines.
    std::vector<std::string> run_installer(const std::string& answers, const char* options_answers = kInstallAndExit)
    {
        // TEMP is emptied because the log is found by searching it. With the private directory of
        // an earlier run still there, the search below could return the old log.
        fs::remove_all(m_temp.path() / "tmp");
        fs::create_directories(m_temp.path() / "tmp");
        // last_options_caption and form_count read the recorded events, so the events of an
        // earlier run have to go before this one starts.
        win::clear_shown_events();
        // The log question is answered No, so the log is not displayed; its file in the private
        // directory is still there to be read below.
        run_install(answers + "dialog name=DIR_SELECT field.101=c:\\app answer=OK\n" + options_answers
            + "box text=\"display the Install Log\" answer=No\n");
        for (const auto& dir : setup_test::private_dirs(m_temp.path() / "tmp", "install-"))
            if (fs::exists(dir / "install.log"))
                return log_lines(dir / "install.log");
        // ASSERT macros return without a value and cannot be used in a function that returns a
        // list, hence a recorded failure and an empty list.
        ADD_FAILURE() << "no log";
        return {};
    }

    // The caption of the OPTIONS dialog when it was last answered.
    std::string last_options_caption() const
    {
        // OPTIONS is shown more than once in a run and its caption changes with the phase, so
        // later events overwrite earlier ones. The result is empty when the dialog did not appear.
        std::string caption;
        for (const auto& e : win::shown_events())
            if (e.kind == win::ShownEvent::Kind::Form && e.text == "OPTIONS")
                caption = e.caption;
        return caption;
    }

    std::string product_value(const std::string& section, const std::string& key) const
    {
        // The bare name app.ini means the file in the Windows directory. The default "(none)"
        // tells a missing key from one with an empty value, and the buffer holds 255 characters
        // and the closing zero.
        char buffer[256] = {};
        GetPrivateProfileString(section.c_str(), key.c_str(), "(none)", buffer, sizeof buffer, "app.ini");
        return buffer;
    }

    int form_count(const std::string& name) const
    {
        // Counts the recorded events of that dialog since run_installer last cleared them, so it
        // speaks of the latest run.
        int count = 0;
        for (const auto& e : win::shown_events())
            count += e.kind == win::ShownEvent::Kind::Form && e.text == name ? 1 : 0;
        return count;
    }

    // The first answer starts the copy, the second leaves the dialog once the copy is over.
    // run_installer names this constant in a default argument further up, which works because
    // default arguments see the complete class.
    static constexpr const char* kInstallAndExit = "dialog name=OPTIONS answer=Install\ndialog name=OPTIONS answer=Exit\n";

};

// One row of the result test: what the version installer reports for a.exe, how the user answers,
// and what must follow for a.exe, for b.exe after it and for the run as a whole.
struct ResultCase {
    const char* name;
    // Used up from the front; a call after the last one gets 0, installed. A surplus call still
    // shows, because the recorded flags then no longer match.
    std::vector<DWORD> results; // the first file's, call by call
    std::string answers;
    // Compared as a whole list, so it fixes the number of tries as well as their flags.
    std::vector<UINT> flags;    // the first file's calls
    // Begins with a blank, since it is appended directly to "Disk 1: A.EXE".
    const char* outcome;        // the first file's log line ending
    // Whether the run as a whole fails. This is separate from the outcome: a skipped file leaves
    // the run successful after a version reason but not after an access violation.
    bool failure;
    // Since b.exe itself installs without trouble, its flags show what a.exe left behind: forced
    // after Install All, normal otherwise, and no call at all when the copy was stopped.
    std::optional<UINT> second; // the second file's flags, nullopt: not tried
    const char* said { nullptr }; // a line the log holds
};

// Replaces the version installer by a function that plays back chosen results, so failures such as
// a full disk or lack of memory can be produced at will. Each row is a complete run from the
// directory dialog to the log question.
TEST_F(Options, EachResultOfTheVersionInstallerIsHandledOnItsOwn)
{
    // No a.exe or b.exe is put into the package, because the hook below never opens the source.
    // The same install.inf serves all rows.
    write_inf("[Install]\r\nSkipWelcome=1\r\nINIFile=app.ini\r\nVersion=2.0\r\nFileNum=2\r\nFile1=a.exe\r\nFile2=b.exe\r\n");
    // The flags of a first try: VIFF_DONTDELETEOLD.
    constexpr UINT kKeep = VIFF_DONTDELETEOLD;
    // The flags of a second try. The forced call carries this flag alone, without
    // VIFF_DONTDELETEOLD.
    constexpr UINT kForce = VIFF_FORCEINSTALL;
    const std::string skip = "dialog name=SKIP answer=Skip\n";
    const std::string install = "dialog name=SKIP answer=Install\n";
    const char* installed = " installed correctly...";
    const char* skipped = " was skipped...";
    const char* problems = " has problems...!";
    // A file is forced at most once. In "another type twice" the first result leads to a forced
    // call without a question, and the same reason again gives " has problems...!" instead of a
    // third try. "older, install all" asks once, forces a.exe and then starts b.exe with the force
    // flag. In "in use: skip only" the script answers Install, yet the file is skipped, as that
    // dialog does not offer to install. A full disk or lack of memory ends the copy without a
    // question; an unreadable source lets the user decide.
    const ResultCase cases[] = {
        { "installed", { 0 }, "", { kKeep }, installed, false, kKeep },
        { "a bare mismatch is retried forced", { VIF_TEMPFILE | VIF_MISMATCH, 0 }, "", { kKeep, kForce }, installed, false, kKeep },
        { "another type twice", { VIF_TEMPFILE | VIF_MISMATCH | VIF_DIFFTYPE, VIF_MISMATCH | VIF_DIFFTYPE }, "",
            { kKeep, kForce }, problems, true, kKeep },
        { "older, skipped", { VIF_TEMPFILE | VIF_MISMATCH | VIF_SRCOLD }, skip, { kKeep }, skipped, false, kKeep,
            "Source file \"a.exe\" is older than existing file..." },
        { "older, installed", { VIF_TEMPFILE | VIF_MISMATCH | VIF_SRCOLD, 0 }, install, { kKeep, kForce }, installed, false, kKeep },
        { "older, install all", { VIF_TEMPFILE | VIF_MISMATCH | VIF_SRCOLD, 0 }, "dialog name=SKIP answer=\"Install All\"\n",
            { kKeep, kForce }, installed, false, kForce },
        { "another language", { VIF_TEMPFILE | VIF_MISMATCH | VIF_DIFFLANG }, skip, { kKeep }, skipped, false, kKeep,
            "Incorrect Language or Code Page values..." },
        { "another code page", { VIF_TEMPFILE | VIF_MISMATCH | VIF_DIFFCODEPG }, skip, { kKeep }, skipped, false, kKeep,
            "Incorrect Code Page Value..." },
        { "write-protected, skipped", { VIF_TEMPFILE | VIF_WRITEPROT }, skip, { kKeep }, skipped, false, kKeep,
            "Destination file \"a.exe\" is Write-Protected..." },
        { "write-protected, installed", { VIF_TEMPFILE | VIF_WRITEPROT, 0 }, install, { kKeep, kForce }, installed, false, kKeep },
        { "write-protected when forced", { VIF_WRITEPROT, VIF_WRITEPROT }, install, { kKeep, kForce }, problems, true, kKeep },
        { "in use: skip only", { VIF_FILEINUSE }, install, { kKeep }, skipped, false, kKeep,
            "Destination file \"a.exe\" is currently in use by Windows..." },
        { "access violation", { VIF_ACCESSVIOLATION }, skip, { kKeep }, skipped, true, kKeep,
            "File Access Violation installing \"a.exe\"..." },
        { "sharing violation", { VIF_SHARINGVIOLATION }, skip, { kKeep }, skipped, true, kKeep,
            "File Sharing Violation installing \"a.exe\"..." },
        { "cannot create", { VIF_CANNOTCREATE }, skip, { kKeep }, skipped, true, kKeep, "Problem creating TEMP file for \"a.exe\"..." },
        { "cannot delete", { VIF_CANNOTDELETE }, skip, { kKeep }, skipped, true, kKeep,
            "Problem deleting destination file for \"a.exe\"..." },
        { "cannot rename", { VIF_CANNOTRENAME }, skip, { kKeep }, skipped, true, kKeep, "Problem renaming source file \"a.exe\"..." },
        { "disk full ends the copy", { VIF_OUTOFSPACE }, "", { kKeep }, problems, true, std::nullopt,
            "Destination Drive is FULL...Installation aborted..." },
        { "older and disk full", { VIF_TEMPFILE | VIF_MISMATCH | VIF_SRCOLD | VIF_OUTOFSPACE }, "", { kKeep }, problems, true,
            std::nullopt },
        { "no memory ends the copy", { VIF_OUTOFMEMORY }, "", { kKeep }, problems, true, std::nullopt },
        { "unreadable source, go on", { VIF_CANNOTREADSRC }, "box text=\"Problem accessing\" answer=OK\n", { kKeep }, skipped, true,
            kKeep, "Problem accessing file \"a.exe\" in Source directory...file skipped..." },
        { "unreadable source, stop", { VIF_CANNOTREADSRC }, "box text=\"Problem accessing\" answer=Cancel\n", { kKeep }, skipped,
            true, std::nullopt },
        { "a copy left alone", { VIF_TEMPFILE }, "", { kKeep }, problems, true, kKeep },
        { "an old copy not deleted", { VIF_CANNOTDELETECUR }, "", { kKeep }, problems, true, kKeep },
        { "an unknown bit", { 0x00800000 }, "", { kKeep }, problems, true, kKeep },
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.name);
        std::vector<Call> calls;
        // A copy for this row, because the hook removes results as it hands them out and the table
        // is constant.
        std::deque<DWORD> results(t.results.begin(), t.results.end());
        std::vector<fs::path> temps;
        // The captured locals live for one turn of the loop. That is enough, since run_installer
        // waits for INSTALL to end and the next turn sets a new hook.
        g_hooks.install_file = [&](UINT flags, const std::string&, const std::string& dest_name, const std::string&,
                                   const std::string&, std::string& temp_name) -> DWORD {
            // Recorded before anything is decided, so calls that fail are in the list as well.
            calls.push_back({ dest_name, flags });
            // b.exe always succeeds; whatever differs in its flags therefore comes from how a.exe
            // was handled.
            if (dest_name != "a.exe" || results.empty())
                return 0;
            const DWORD result = results.front();
            results.pop_front();
            // The real function sets this bit when it leaves its copy in the destination
            // directory, and reports the name. The hook does the same with a real file, ~vif0.tmp
            // for the first, so that its removal can be checked on disk.
            if (result & VIF_TEMPFILE) {
                temp_name = "~vif" + std::to_string(temps.size()) + ".tmp";
                temps.push_back(c("app") / temp_name);
                test_support::write_file(temps.back(), "copy");
            }
            return result;
        };
        const auto lines = run_installer(t.answers);

        // Sorts the recorded calls by file. `second` stays empty if b.exe was not tried, which is
        // what the rows with nullopt expect.
        std::vector<UINT> first;
        std::optional<UINT> second;
        for (const auto& call : calls)
            if (call.dest_name == "a.exe")
                first.push_back(call.flags);
            else
                second = call.flags;
        EXPECT_EQ(first, t.flags);
        EXPECT_EQ(second, t.second);
        EXPECT_TRUE(has_line(lines, std::string("Disk 1: A.EXE") + t.outcome));
        EXPECT_TRUE(has_line(lines, t.failure ? "Installation Unsuccessful!" : "Installation Successful!"));
        // A failed run does not leave the version alone: it stores ERROR under the version key of
        // the product settings file, in place of the 2.0 of install.inf.
        EXPECT_EQ(product_value("Version", "Version"), t.failure ? "ERROR" : "2.0");
        if (t.said) {
            EXPECT_TRUE(has_line(lines, t.said)) << t.said;
        }
        // The rows have no field for a stopped copy; it follows from b.exe not being tried. The
        // caption speaks of the user even when a full disk or lack of memory stopped the copy.
        const bool stopped = t.second == std::nullopt;
        EXPECT_EQ(last_options_caption(), stopped ? "Installation Cancelled by User!" : "Installation Complete!");
        // Holds for all outcomes, including a forced second try that succeeds: the copy left by
        // the first call must be gone too.
        for (const auto& temp : temps)
            EXPECT_FALSE(fs::exists(temp)) << "the copy left by the installer is deleted: " << temp;
    }
}

// No hook here: the real version installer expands, places and dates the files. One package covers
// a compressed file, a file in a nested directory and one meant for the Windows directory.
TEST_F(Options, APackageIsInstalledByVersionWithItsDirectoriesAndTheWindowsDirectory)
{
    // The compressed source is made by an outside program; without it the test is skipped and not
    // failed.
    const auto mscompress = test_support::find_program("mscompress");
    if (!mscompress)
        GTEST_SKIP() << "mscompress is not installed (scripts/setup.sh installs it)";
    std::string program = "#!/bin/sh\necho tool\n";
    // Fills the file with repeatable bytes from 0 to 250, many of them no text: k = 16 gives 256 %
    // 251 = 5. This shows up an expansion that treats the data as text. The largest square, 4999 *
    // 4999 = 24,990,001, fits an int.
    for (int k = 0; k < 5000; ++k)
        program += static_cast<char>(k * k % 251);
    // The stamp goes on before compression, so the version belongs to the expanded file.
    program = with_stamp(program, "2.1");
    test_support::write_file(c("package/tool.exe"), program);
    ASSERT_EQ(test_support::run_program({ mscompress->string(), c("package/tool.exe").string() }), 0);
    // Only tool.exe_ remains in the package, so the installed tool.exe can have come from the
    // compressed file alone.
    fs::remove(c("package/tool.exe"));
    test_support::write_file(c("package/readme.txt"), "read me\r\n");
    test_support::write_file(c("package/vmhelp.dll"), "library");
    // File1 splits into the directory "bin\", the name tool.exe_, the extra text " -x" and the
    // item field Tool. The source lies directly in the package directory; "bin\" applies to the
    // destination, where the name also loses its underscore. DirWhere1 and DirWhat1 name the
    // section and the key of app.ini that receive the full path of Dir1.
    write_inf("[Install]\r\nSkipWelcome=1\r\nINIFile=app.ini\r\nVersion=2.1\r\nAutoCreateDir=2\r\n"
              "Dir1=bin\r\nDirWhere1=Paths\r\nDirWhat1=Programs\r\nDir2=doc\\en\r\n"
              "DTStamp=1478582272\r\n" // 1 Jan 2024, 12:00:00 in DOS form (0x5821 << 16 | 0x6000)
              "FileNum=3\r\nFile1=bin\\tool.exe_ -x,Tool\r\nFile2=doc\\en\\readme.txt\r\n"
              "File3=vmhelp.dll\r\nWinDir3=1\r\n");
    const auto lines = run_installer("");

    EXPECT_EQ(test_support::read_file(c("app/bin/tool.exe")), program) << "expanded byte for byte";
    EXPECT_EQ(test_support::read_file(c("app/doc/en/readme.txt")), "read me\r\n");
    EXPECT_EQ(test_support::read_file(c("windows/vmhelp.dll")), "library");
    EXPECT_FALSE(fs::exists(c("app/vmhelp.dll")));
    // FileAge returns date and time in the same packed DOS form as DTStamp, so the two numbers
    // compare directly.
    EXPECT_EQ(FileAge("C:\\APP\\BIN\\TOOL.EXE"), 1478582272);
    EXPECT_EQ(product_value("Version", "Version"), "2.1");
    // Stored with a trailing backslash, unlike the same directory in the log line checked below.
    EXPECT_EQ(product_value("Paths", "Programs"), "c:\\app\\bin\\");

    // Each directory is logged once it exists.
    const std::size_t created = line_at(lines, "   Created: c:\\app\\bin");
    // Has to stop the test if it fails, because the next lines use the position as an index.
    ASSERT_LT(created, lines.size());
    EXPECT_EQ(lines[created - 1], "Creating sub-directories:");
    EXPECT_EQ(lines[created + 1], "   Created: c:\\app\\doc\\en");
    for (const char* line : { "Installing New Files...", "c:\\app\\bin\\tool.exe", "Disk 1: TOOL.EXE installed correctly...",
             "c:\\windows\\vmhelp.dll", "Disk 1: VMHELP.DLL installed correctly...", "Installation Successful!",
             "Deleting Old Files (if present)..." })
        EXPECT_TRUE(has_line(lines, line)) << line;
}

TEST_F(Options, TheGroupInfoOfEachFileIsWrittenIntoTheWorkingCopy)
{
    test_support::write_file(c("package/tool.exe"), "tool");
    write_inf("[Install]\r\nSkipWelcome=1\r\nFileNum=1\r\nFile1=tool.exe -x,Tool\r\n");
    // Read back while the run is on: the working copy goes at its end.
    auto seen = std::make_shared<std::string>();
    // The hook is used for its moment, not its result: it runs while the copy is under way, when
    // the working copy of install.inf still exists. The entry must therefore be written before the
    // first file is installed.
    g_hooks.install_file = [seen](UINT, const std::string&, const std::string&, const std::string&, const std::string&,
                               std::string&) -> DWORD {
        // The fixture points TEMP at its own directory. The original install.inf lies in
        // C:\PACKAGE, outside TEMP, so the file found here is the working copy.
        for (const auto& entry : fs::recursive_directory_iterator(std::getenv("TEMP")))
            if (entry.path().filename() == "install.inf") {
                char buffer[256] = {};
                std::string dos = "Z:" + entry.path().string();
                std::replace(dos.begin(), dos.end(), '/', '\\');
                // The full path is needed, since a bare name would be looked up in the Windows
                // directory.
                GetPrivateProfileString("Temp_Section", "GroupInfo1", "", buffer, sizeof buffer, dos.c_str());
                *seen = buffer;
            }
        return 0;
    };
    run_installer("");
    // Destination, file name and extra text are joined into a command line; the item field Tool
    // after the comma is not part of it.
    EXPECT_EQ(*seen, "c:\\app\\tool.exe -x");
}

// One settings rule of the upgrade: its key, marker and value in
// install.inf, the old value in the product settings file (nullptr: none),
// and what the upgrade leaves there.
struct RuleCase {
    const char* key;
    // The byte between key and value that selects the rule. These are single bytes above 127, so
    // the settings text has to pass through without conversion to another character set.
    char marker;
    const char* value;
    const char* old_value;
    const char* result;
};

// Adds an old installation and a package to the Options fixture. Both are built from the same rule
// table, so the old value, the rule and the expected result of a key stand in one row.
class Upgrade : public Options {
protected:
    // An installation of version 1.5 in C:\APP with its settings file.
    void lay_out_old_installation(const std::vector<RuleCase>& rules)
    {
        // Called again for each round of a test, so it first removes what the previous run
        // installed.
        fs::remove_all(c("app"));
        fs::create_directories(c("app/old_dir"));
        // Makes the old value of Home an existing directory, which the directory rule then keeps;
        // the old value of Spool is deliberately not made.
        fs::create_directories(c("old/app"));
        // Against the package's 2.0 this one is older and is replaced without a question, while
        // data.dll below is newer and leads to the SKIP dialog.
        test_support::write_file(c("app/tool.exe"), with_stamp("old tool", "1.0"));
        test_support::write_file(c("app/data.dll"), with_stamp("data newer on disk", "3.0"));
        test_support::write_file(c("app/obsolete.hlp"), "obsolete");
        test_support::write_file(c("kept.txt"), "a link's target");
        // The link lies inside the destination and its target outside, so the removal of old files
        // can be seen to touch neither.
        fs::create_symlink(c("kept.txt"), c("app/link.txt"));
        std::string ini = "[Version]\r\nVersion=1.5\r\n[Velmora]\r\n";
        for (const auto& r : rules)
            if (r.old_value)
                ini += std::string(r.key) + "=" + r.old_value + "\r\n";
        // OldKey and Obsolete still belong to [Velmora], because they come before the next section
        // line. [Junk] is listed for removal, [Other] is not mentioned by the package and has to
        // survive an ordinary upgrade.
        ini += "OldKey=carried value\r\nObsolete=x\r\n[Junk]\r\na=1\r\n[Other]\r\nb=2\r\n";
        test_support::write_file(c("windows/app.ini"), ini);
    }

    void write_package(const std::vector<RuleCase>& rules, const std::string& install_keys = "")
    {
        test_support::write_file(c("package/tool.exe"), with_stamp("new tool", "2.0"));
        test_support::write_file(c("package/data.dll"), with_stamp("data of the package", "2.0"));
        // `install_keys` is put in before the [NewINI] line, so its lines fall into [Install];
        // each must bring its own CR LF.
        std::string inf = "[Install]\r\nSkipWelcome=1\r\nINIFile=app.ini\r\nUpdateINI=1\r\nVersion=2.0\r\nPackageName=Tool\r\n"
                          "UpgradeLevel1=1.0\r\nUpgradeLevel2=1.5\r\nFileNum=2\r\nFile1=tool.exe\r\nFile2=data.dll\r\n"
            + install_keys + "[NewINI]\r\nSection1=Velmora\r\n";
        // The rules are numbered from 1 without a gap, as numbered keys are read until the first
        // missing one; a gap would hide the rules after it.
        int m = 0;
        for (const auto& r : rules)
            inf += "1KeyName" + std::to_string(++m) + "=" + r.key + std::string(1, r.marker) + r.value + "\r\n";
        // Comes last, as number 12 after the eleven rules of the full table. It contains an equals
        // sign but no marker byte, so it must not create a key.
        inf += "1KeyName" + std::to_string(++m) + "=Unmarked=value\r\n";
        // The section named after the old version, [1.5], maps a new key to its old name. The
        // Clean entries cover the four cases of removal: a regular file, a directory, a link and a
        // name that does not exist.
        inf += "[Remove1]\r\nLine1=Obsolete\r\n[RemoveSections]\r\nSection1=Junk\r\n[1.5]\r\nCarried=OldKey\r\n"
               "[Clean]\r\nClean1=obsolete.hlp\r\nClean2=old_dir\r\nClean3=link.txt\r\nClean4=never_there.txt\r\n";
        write_inf(inf);
    }

    std::vector<RuleCase> rules() const
    {
        // A directory rule keeps an old directory that exists and otherwise stores the
        // destination; its own value "unused" must not appear. Flags become 1 or 0 from words such
        // as TRUE, off and Yes, and the old word wins over the rule. Keep prefers the old value,
        // Replace the new one. Path joins the destination and the lower-cased name. Carried shows
        // that a value found under the old name OldKey counts as an old value and beats the
        // default.
        return {
            { "Home", '\xB0', "unused", "c:\\old\\app", "c:\\old\\app\\" },
            { "Spool", '\xB0', "unused", "c:\\gone\\spool", "c:\\app\\" },
            { "Work", '\xB0', "unused", nullptr, "c:\\app\\" },
            { "Sounds", '\xF7', "yes", "TRUE", "1" },
            { "Beep", '\xF7', "yes", "off", "0" },
            { "Fresh flag", '\xF7', "Yes", nullptr, "1" },
            { "Name", '\xB5', "New name", "Old name", "Old name" },
            { "Fresh", '\xB5', "new value", nullptr, "new value" },
            { "Color", '\xDF', "red", "blue", "red" },
            { "Help", '\xFC', "Velmora.HLP", "d:\\old.hlp", "c:\\app\\velmora.hlp" },
            { "Carried", '\xB5', "default", nullptr, "carried value" },
        };
    }
};

TEST_F(Upgrade, AnOlderInstallationIsUpgradedFilesBySettingsRulesAndOldFilesRemoved)
{
    const auto table = rules();
    write_package(table);
    // Both rounds use the same package but a fresh old installation. They differ in the answer
    // about the newer data.dll; the settings and the removal of old files must come out the same.
    for (const char* answer : { "Skip", "Install" }) {
        SCOPED_TRACE(answer);
        lay_out_old_installation(table);
        // The second run ticks the sub-directory box: a directory rule stores the same.
        const bool tick = std::string(answer) == "Install";
        const std::string upgrade = std::string("dialog name=OPTIONS") + (tick ? " field.103=1" : "") + " answer=Upgrade\n";
        // VERSION is the question about the installed version that comes before the rules are
        // applied, SKIP the one about data.dll during the copy.
        const auto lines = run_installer(std::string("dialog name=VERSION answer=OK\ndialog name=SKIP answer=") + answer + "\n",
            (upgrade + "dialog name=OPTIONS answer=Exit\n").c_str());

        // Files: the newer one replaces the older, the one newer on disk is asked about.
        EXPECT_EQ(test_support::read_file(c("app/tool.exe")), with_stamp("new tool", "2.0"));
        // The installed 3.0 stays after Skip and gives way to the package's 2.0 after Install. The
        // comparison covers the stamp as well, so the right version is checked with the contents.
        EXPECT_EQ(test_support::read_file(c("app/data.dll")),
            std::string(answer) == "Skip" ? with_stamp("data newer on disk", "3.0") : with_stamp("data of the package", "2.0"));
        EXPECT_TRUE(has_line(lines, "Source file \"data.dll\" is older than existing file..."));
        EXPECT_TRUE(has_line(lines, std::string("Disk 1: DATA.DLL ") + (std::string(answer) == "Skip" ? "was skipped..." : "installed correctly...")));

        // The settings file by the rules.
        for (const auto& r : table)
            EXPECT_EQ(product_value("Velmora", r.key), r.result) << r.key;
        // The old key is removed once its value is stored under Carried; a copy that left it
        // behind would fail here.
        EXPECT_EQ(product_value("Velmora", "OldKey"), "(none)") << "carried over under its new name";
        EXPECT_EQ(product_value("Velmora", "Obsolete"), "(none)");
        EXPECT_EQ(product_value("Velmora", "Unmarked"), "(none)") << "a rule without marker is ignored";
        EXPECT_EQ(product_value("Junk", "a"), "(none)");
        // Sections the script does not name are left as they were.
        EXPECT_EQ(product_value("Other", "b"), "2");
        EXPECT_EQ(product_value("Version", "Version"), "2.0");

        // Old files: regular files only.
        EXPECT_FALSE(fs::exists(c("app/obsolete.hlp")));
        // A directory named in [Clean] is refused and logged, not emptied or removed.
        EXPECT_TRUE(fs::is_directory(c("app/old_dir")));
        EXPECT_TRUE(fs::is_symlink(c("app/link.txt")));
        EXPECT_EQ(test_support::read_file(c("kept.txt")), "a link's target");

        for (const char* line : { "Updating the old INI file...", "Upgrading Files...", "Installation Successful!",
                 "   Deleted: c:\\app\\obsolete.hlp", "   Not deleted (not a regular file): c:\\app\\old_dir",
                 "   Not deleted (not a regular file): c:\\app\\link.txt" })
            EXPECT_TRUE(has_line(lines, line)) << line;
        // The settings rules come first and the copy follows, because UpdateProductIni starts the
        // copy when it has finished.
        EXPECT_LT(line_at(lines, "Updating the old INI file..."), line_at(lines, "Upgrading Files..."));
    }
}

TEST_F(Upgrade, TheSameVersionAsksAndForcedUpgradesReplaceOldValues)
{
    // The result column stays unused; the rounds below bring their own expectations for the key.
    const std::vector<RuleCase> table = { { "Name", '\xB5', "New name", "Old name", "" } };
    write_package(table);

    // The same version again: No calls the upgrade off, Yes keeps every old value.
    struct Same {
        const char* answer;
        const char* name;
        const char* said;
    };
    for (const Same& same : { Same { "No", "Old name", "Upgrade cancelled..." }, Same { "Yes", "Old name", "User request to continue with Upgrade..." } }) {
        SCOPED_TRACE(same.answer);
        lay_out_old_installation(table);
        // The laid-out settings file says 1.5; this raises it to the package's version 2.0, which
        // brings up the question about an upgrade already done.
        WritePrivateProfileString("Version", "Version", "2.0", "app.ini");
        WritePrivateProfileString("Velmora", "Name", "Old name", "app.ini");
        const bool yes = std::string(same.answer) == "Yes";
        // No returns to the dialog as it was before Upgrade, so it has to be left with Cancel.
        // After Yes the copy runs and the finished dialog is left with Exit.
        const auto lines = run_installer(std::string("box text=\"already been upgraded\" answer=") + same.answer + "\n",
            yes ? "dialog name=OPTIONS answer=Upgrade\ndialog name=OPTIONS answer=Exit\n"
                : "dialog name=OPTIONS answer=Upgrade\ndialog name=OPTIONS answer=Cancel\n");
        EXPECT_TRUE(has_line(lines, "Program has already been upgraded to current version!"));
        EXPECT_TRUE(has_line(lines, same.said));
        EXPECT_EQ(product_value("Velmora", "Name"), same.name);
        // Tied to the answer: success is logged after Yes and must be absent after No, since
        // nothing was copied.
        EXPECT_EQ(has_line(lines, "Installation Successful!"), yes);
        EXPECT_EQ(has_line(lines, "Installation cancelled by User..."), !yes) << "called off, the dialog stays and is left";
    }

    // ForceINIUpdate: Install upgrades without a question; 1 empties the old file first, 2 never does.
    struct Forced {
        const char* force;
        const char* other;
    };
    // [Other] tells the two modes apart: with 1 its entry is gone because the file was emptied
    // before the rules ran, with 2 it still reads 2.
    for (const Forced& f : { Forced { "1", "(none)" }, Forced { "2", "2" } }) {
        SCOPED_TRACE(f.force);
        // The package is written anew for each mode, because the mode stands in its [Install]
        // section.
        write_package(table, std::string("ForceINIUpdate=") + f.force + "\r\n");
        lay_out_old_installation(table);
        const auto lines = run_installer("");
        // Name has the keep marker, which in an ordinary upgrade retains the old value; a forced
        // update lets the new value win in both modes.
        EXPECT_EQ(product_value("Velmora", "Name"), "New name") << "the rule's value replaces the old one";
        EXPECT_EQ(product_value("Other", "b"), f.other);
        EXPECT_TRUE(has_line(lines, "Installing New Files...")) << "a forced upgrade copies as an installation";
        EXPECT_EQ(form_count("VERSION"), 0);
    }
}

// One script tries names that climb with "..", absolute names, drives and a link inside the
// destination, for files and for directories. The run must refuse each of them, go on with the
// good entries and end as unsuccessful.
TEST_F(Options, AHostileScriptInstallsNothingOutsideTheDestination)
{
    fs::create_directories(m_temp.path() / "outside");
    // app/link looks like a sub-directory of the destination but leads out of it. No check of the
    // name alone can notice that; it takes the look at the disk after following links.
    fs::create_directory_symlink(m_temp.path() / "outside", c("app/link"));
    const fs::path victim = m_temp.path() / "victim.txt";
    for (const fs::path& v : { c("victim.txt"), c("victim2.txt"), m_temp.path() / "outside/victim3.txt", victim })
        test_support::write_file(v, "victim");
    // All the sources exist under their plain names, so a refused file is refused for its
    // destination and not because its source is missing.
    for (const char* name : { "x.txt", "passwd", "hostile.txt", "abs.txt", "inside.txt", "good.txt", "evil.dll" })
        test_support::write_file(c("package") / name, std::string("from the package: ") + name);
    std::string victim_dos = "Z:" + victim.string();
    std::replace(victim_dos.begin(), victim_dos.end(), '/', '\\');
    std::string outside_dos = "Z:" + (m_temp.path() / "outside").string();
    std::replace(outside_dos.begin(), outside_dos.end(), '/', '\\');
    test_support::write_file(c("package/zfile.txt"), "from the package: zfile.txt");
    // File8 and Dir6 stand before File1 and Dir1 on purpose of no rule: numbered keys are found by
    // name, so their place in the section does not matter. INIFile is no plain file name, so the
    // settings file is left untouched. File7 has WinDir set, and only its last part, evil.dll, is
    // used there.
    write_inf("[Install]\r\nSkipWelcome=1\r\nINIFile=..\\..\\evil.ini\r\nAutoCreateDir=1\r\nFileNum=8\r\n"
              "File8=" + outside_dos + "\\zfile.txt\r\nDir6=" + outside_dos + "\\zdir\r\n"
              "File1=..\\..\\x.txt\r\nFile2=C:\\WINDOWS\\..\\..\\etc\\passwd\r\nFile3=/etc/hostile.txt\r\n"
              "File4=\\abs.txt\r\nFile5=link\\inside.txt\r\nFile6=good.txt\r\nFile7=..\\..\\evil.dll\r\nWinDir7=1\r\n"
              "Dir1=..\\..\\escape\r\nDir2=/tmp/velmora-escape\r\nDir3=C:\\WINDOWS\\..\\..\\etc\r\nDir4=link\\made\r\nDir5=sub\r\n"
              "[Clean]\r\nClean1=..\\..\\victim.txt\r\nClean2=C:\\WINDOWS\\..\\victim2.txt\r\nClean3=link\\victim3.txt\r\n"
              "Clean4=" + victim_dos + "\r\n");
    // The three skipped directories are the ones a run may write to; everything else on the
    // temporary drive and beside it must list the same afterwards.
    const auto before = files_under(m_temp.path(), { c("app"), c("windows"), m_temp.path() / "tmp" });

    const auto lines = run_installer("");

    EXPECT_EQ(files_under(m_temp.path(), { c("app"), c("windows"), m_temp.path() / "tmp" }), before)
        << "nothing made, changed or deleted outside the destination and the Windows directory";
    EXPECT_FALSE(fs::exists(m_temp.path() / "outside/inside.txt"));
    // An empty directory would not show in the file lists compared above, so it is looked for by
    // name.
    EXPECT_FALSE(fs::exists(m_temp.path() / "outside/made"));
    // An absolute host path outside the test's temporary directory, which the listing does not
    // cover.
    EXPECT_FALSE(fs::exists("/tmp/velmora-escape"));
    // The listing compares names; this shows that the contents are unchanged as well.
    for (const fs::path& v : { c("victim.txt"), c("victim2.txt"), m_temp.path() / "outside/victim3.txt", victim })
        EXPECT_EQ(test_support::read_file(v), "victim") << v;
    // The refused names before and after File6 do not keep it from being installed.
    EXPECT_EQ(test_support::read_file(c("app/good.txt")), "from the package: good.txt");
    EXPECT_EQ(test_support::read_file(c("windows/evil.dll")), "from the package: evil.dll") << "WinDir: the Windows directory";
    EXPECT_TRUE(fs::is_directory(c("app/sub")));
    EXPECT_FALSE(fs::exists(m_temp.path() / "outside/zdir"));
    for (const char* name : { "X.TXT", "PASSWD", "HOSTILE.TXT", "ABS.TXT", "INSIDE.TXT", "ZFILE.TXT" })
        EXPECT_TRUE(has_line(lines, std::string("Disk 1: ") + name + " has problems...!")) << name;
    // The message quotes the name as install.inf gives it, whereas the line on the outcome uses
    // the upper-case file name without its path.
    EXPECT_TRUE(has_line(lines, "File name \"..\\..\\x.txt\" in INSTALL.INF is no name inside the destination directory...file refused..."));
    EXPECT_TRUE(has_line(lines, "c:\\app\\..\\..\\escape could not be created!"));
    EXPECT_TRUE(has_line(lines, "   Created: c:\\app\\sub"));
    EXPECT_TRUE(has_line(lines, "Installation Unsuccessful!"));
    // The refusals make the run unsuccessful, so the [Clean] entries above are not reached here.
    // The next test runs them after a successful copy.
    EXPECT_FALSE(has_line(lines, "Deleting Old Files (if present)...")) << "an unsuccessful run removes nothing";
}

// All File entries are good in this script, so the run succeeds and the removal of old files takes
// place; each refused name is then turned down by the removal itself.
TEST_F(Options, CleanEntriesOfAHostileScriptDeleteNothingOutside)
{
    fs::create_directories(m_temp.path() / "outside");
    fs::create_directory_symlink(m_temp.path() / "outside", c("app/link"));
    const fs::path victim = m_temp.path() / "victim.txt";
    for (const fs::path& v : { c("victim.txt"), c("windows/victim2.txt"), m_temp.path() / "outside/victim3.txt", victim })
        test_support::write_file(v, "victim");
    test_support::write_file(c("app/old.txt"), "old");
    test_support::write_file(c("package/good.txt"), "good");
    std::string victim_dos = "Z:" + victim.string();
    std::replace(victim_dos.begin(), victim_dos.end(), '/', '\\');
    write_inf("[Install]\r\nSkipWelcome=1\r\nFileNum=1\r\nFile1=good.txt\r\n"
              "[Clean]\r\nClean1=..\\..\\victim.txt\r\nClean2=C:\\WINDOWS\\victim2.txt\r\nClean3=link\\victim3.txt\r\n"
              "Clean4=" + victim_dos + "\r\nClean5=..\\victim.txt\r\nClean6=old.txt\r\n");
    const auto lines = run_installer("");
    for (const fs::path& v : { c("victim.txt"), c("windows/victim2.txt"), m_temp.path() / "outside/victim3.txt", victim })
        EXPECT_EQ(test_support::read_file(v), "victim") << v;
    EXPECT_FALSE(fs::exists(c("app/old.txt")));
    EXPECT_TRUE(has_line(lines, "   Deleted: c:\\app\\old.txt"));
    EXPECT_TRUE(has_line(lines, "   Not deleted (not inside the destination directory): c:\\app\\..\\..\\victim.txt"));
    EXPECT_TRUE(has_line(lines, "   Not deleted (not inside the destination directory): c:\\app\\link\\victim3.txt"));
}

// A disk counts as inserted when a file with its name, Disk1 or Disk2, lies in the source
// directory. The package directory plays both disks, and adding the second tag is the change of
// disk.
TEST_F(Options, DisksAreAskedForByTheirTagFiles)
{
    for (int k = 1; k <= 5; ++k)
        test_support::write_file(c("package/f" + std::to_string(k) + ".txt"), "file " + std::to_string(k));
    // Disk1=2 and Disk2=5 give the number of the last file on each disk: files 1 and 2 are on disk
    // 1, files 3 to 5 on disk 2.
    std::string inf = "[Install]\r\nSkipWelcome=1\r\nDiskNum=2\r\nDisk1=2\r\nDisk2=5\r\nFileNum=5\r\n";
    for (int k = 1; k <= 5; ++k)
        inf += "File" + std::to_string(k) + "=f" + std::to_string(k) + ".txt\r\n";
    write_inf(inf);
    test_support::write_file(c("package/Disk1"), "");

    // Disk 2 is not in: the request comes, and Cancel ends the copy after disk 1.
    auto lines = run_installer("dialog name=NEW_DRIVE answer=Cancel\n");
    const auto* request = [&]() -> const win::ShownEvent* {
        for (const auto& e : win::shown_events())
            if (e.kind == win::ShownEvent::Kind::Form && e.text == "NEW_DRIVE")
                return &e;
        return nullptr;
    }();
    ASSERT_NE(request, nullptr);
    EXPECT_TRUE(has_line(lines, "Disk 1: F2.TXT installed correctly..."));
    // f3.txt does exist in the package; it is not copied because the tag of its disk is missing.
    EXPECT_FALSE(fs::exists(c("app/f3.txt")));
    EXPECT_TRUE(has_line(lines, "Installation Unsuccessful!"));
    EXPECT_EQ(last_options_caption(), "Installation Cancelled by User!");

    // With both tags every file is installed, each under its disk.
    test_support::write_file(c("package/Disk2"), "");
    lines = run_installer("");
    // f1.txt is already in C:\APP from the first run and is installed again, so the second run
    // does not resume where the first stopped.
    EXPECT_TRUE(has_line(lines, "Disk 1: F1.TXT installed correctly..."));
    EXPECT_TRUE(has_line(lines, "Disk 2: F3.TXT installed correctly..."));
    // The last file of the last disk, the upper end of the range given by Disk2=5.
    EXPECT_TRUE(has_line(lines, "Disk 2: F5.TXT installed correctly..."));
    EXPECT_EQ(test_support::read_file(c("app/f5.txt")), "file 5");
    EXPECT_TRUE(has_line(lines, "Installation Successful!"));
}

TEST_F(Options, CancelDuringTheCopyFinishesTheFileAndRemovesNothing)
{
    write_inf("[Install]\r\nSkipWelcome=1\r\nFileNum=3\r\nFile1=a.txt\r\nFile2=b.txt\r\nFile3=c.txt\r\n[Clean]\r\nClean1=old.txt\r\n");
    test_support::write_file(c("app/old.txt"), "old");
    std::vector<std::string> tried;
    // The hook presses the button from inside the copy. SendMessage returns only when the dialog
    // has dealt with the message, so the request to cancel is in place before the file reports its
    // result.
    g_hooks.install_file = [&](UINT, const std::string&, const std::string& dest_name, const std::string&, const std::string&,
                               std::string&) -> DWORD {
        tried.push_back(dest_name);
        // The user presses Cancel while the first file is copied.
        if (tried.size() == 1)
            SendMessage(GetActiveWindow(), WM_COMMAND, install::ids::OptionsExit, 0);
        return 0;
    };
    const auto lines = run_installer("box text=\"CANCEL the Install\" answer=Yes\n");
    // The cancel takes effect between files: b.txt and c.txt are not started.
    EXPECT_EQ(tried, std::vector<std::string> { "a.txt" });
    // The file in progress still counts as installed, because the hook returned 0 after the
    // cancel.
    EXPECT_TRUE(has_line(lines, "Disk 1: A.TXT installed correctly..."));
    EXPECT_TRUE(has_line(lines, "Installation cancelled by User..."));
    EXPECT_TRUE(has_line(lines, "Installation Unsuccessful!"));
    EXPECT_EQ(last_options_caption(), "Installation Cancelled by User!");
    EXPECT_TRUE(fs::exists(c("app/old.txt"))) << "no old files removed";
}

TEST_F(Options, InstallOverAPreviousVersionAsksFirst)
{
    write_inf("[Install]\r\nSkipWelcome=1\r\nINIFile=app.ini\r\nUpdateINI=1\r\nPackageName=Tool\r\nVersion=2.0\r\n"
              "FileNum=1\r\nFile1=a.txt\r\n");
    test_support::write_file(c("package/a.txt"), "a");
    // Version 1.0 under [Version] is what the installer finds as the previous installation; the
    // question appears although C:\APP is empty.
    test_support::write_file(c("windows/app.ini"), "[Version]\r\nVersion=1.0\r\n");
    // Cancel in the box returns to the OPTIONS dialog without a copy, so the dialog needs a second
    // answer to close.
    auto lines = run_installer("box text=\"previous version of Tool\" answer=Cancel\n",
        "dialog name=OPTIONS answer=Install\ndialog name=OPTIONS answer=Cancel\n");
    EXPECT_TRUE(has_line(lines, "Installer has detected a previous version of Tool on this system."));
    EXPECT_TRUE(has_line(lines, "Installation stopped by User..."));
    EXPECT_FALSE(fs::exists(c("app/a.txt")));

    // The stopped run left version 1.0 in app.ini, so the same question comes again and can now be
    // answered with OK.
    lines = run_installer("box text=\"previous version of Tool\" answer=OK\n");
    EXPECT_TRUE(has_line(lines, "Overwriting old configuration..."));
    EXPECT_EQ(test_support::read_file(c("app/a.txt")), "a");
    EXPECT_EQ(product_value("Version", "Version"), "2.0");
}

TEST_F(Options, TheSubdirectoryBoxFollowsAutoCreateDir)
{
    struct Case {
        const char* mode;
        const char* answer; // the box as the user sets it (refused while it is disabled)
        bool made;
    };
    // Modes 0 and 1 set the box to off and on and let the user change it. Modes 2 and 3 fix it at
    // on and off: the rows try the opposite setting, and the directory is still made with 2 and
    // not made with 3.
    const Case cases[] = {
        { "0", "0", false },
        { "0", "1", true },
        { "1", "0", false },
        { "1", "", true },
        { "2", "0", true },
        { "3", "1", false },
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(std::string("AutoCreateDir=") + t.mode + " box " + t.answer);
        // Removes the directory made by the row before, which would otherwise satisfy a later row
        // that expects it.
        fs::remove_all(c("app"));
        fs::create_directories(c("app"));
        write_inf(std::string("[Install]\r\nSkipWelcome=1\r\nAutoCreateDir=") + t.mode + "\r\nDir1=made\r\nFileNum=1\r\nFile1=a.txt\r\n");
        test_support::write_file(c("package/a.txt"), "a");
        // An empty answer leaves the field out altogether, so the box keeps the setting
        // AutoCreateDir gave it.
        const std::string field = *t.answer ? std::string(" field.103=") + t.answer : std::string();
        run_installer("", ("dialog name=OPTIONS" + field + " answer=Install\ndialog name=OPTIONS answer=Exit\n").c_str());
        EXPECT_EQ(fs::is_directory(c("app/made")), t.made);
    }
}

TEST_F(Options, TheProgressBarShowsTheShareOfFilesDone)
{
    write_inf("[Install]\r\nSkipWelcome=1\r\nFileNum=2\r\nFile1=a.txt\r\nFile2=b.txt\r\n");
    std::optional<gdi::Rgb> left, right;
    g_hooks.install_file = [&](UINT, const std::string&, const std::string& dest_name, const std::string&, const std::string&,
                               std::string&) -> DWORD {
        // The picture is taken while b.txt is being installed: a.txt is done, so the bar stands at
        // 1 of 2, 50 percent.
        if (dest_name != "b.txt")
            return 0;
        // One file of two is done.
        const HWND dialog = GetActiveWindow();
        const HWND bar = GetDlgItem(dialog, install::ids::OptionsProgress);
        const gdi::Image picture = gdi::render_window(dialog);
        RECT d {}, b {};
        GetWindowRect(dialog, &d);
        GetWindowRect(bar, &b);
        // The picture starts at the corner of the dialog's window, while both rectangles are in
        // screen coordinates, hence the subtraction. The row is the middle of the bar.
        const int y = (b.top + b.bottom) / 2 - d.top;
        // The two samples lie a few pixels inside the ends of the bar, clear of its edge and of
        // the percentage drawn in the centre, one in each half.
        left = picture.pixel(b.left - d.left + 3, y);
        right = picture.pixel(b.right - d.left - 4, y);
        return 0;
    };
    run_installer("");
    // Both colours are set only if the hook ran for b.txt; dereferencing them otherwise would be
    // undefined.
    ASSERT_TRUE(left && right);
    // Masking ANDs each channel, so grey 192, 192, 192 loses its red and green and keeps its blue.
    EXPECT_EQ(*left, (gdi::Rgb { 0, 0, 192 })) << "the done share: light grey masked with blue";
    EXPECT_EQ(*right, (gdi::Rgb { 192, 192, 192 }));
}

// Uses the real version installer with two different obstacles, to show that the answer given for
// the first file also covers the other reason at the second.
TEST_F(Options, InstallAllReplacesAReadOnlyFileWithoutAQuestion)
{
    test_support::write_file(c("package/a.exe"), with_stamp("package a", "1.0"));
    test_support::write_file(c("package/b.txt"), "package b");
    test_support::write_file(c("app/a.exe"), with_stamp("disk a", "2.0"));
    test_support::write_file(c("app/b.txt"), "disk b");
    ASSERT_EQ(FileSetAttr("C:\\APP\\B.TXT", faReadOnly), 0);
    // The order matters: a.exe has to come first, so that Install All is already chosen when the
    // read-only b.txt is reached.
    write_inf("[Install]\r\nSkipWelcome=1\r\nFileNum=2\r\nFile1=a.exe\r\nFile2=b.txt\r\n");
    const auto lines = run_installer("dialog name=SKIP answer=\"Install All\"\n");
    EXPECT_EQ(test_support::read_file(c("app/a.exe")), with_stamp("package a", "1.0"));
    EXPECT_EQ(test_support::read_file(c("app/b.txt")), "package b");
    EXPECT_EQ(form_count("SKIP"), 1) << "asked about the older file only";
    // b.txt starts with the force flag, so write protection is not reported as a reason to ask.
    EXPECT_FALSE(has_line(lines, "Destination file \"b.txt\" is Write-Protected..."));
    EXPECT_TRUE(has_line(lines, "Installation Successful!"));
}

} // namespace
