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
#include <win/module.h>
#include <win/profile.h>
#include <win/user.h>
#include <win/version.h>

#include <test_support/files.h>
#include <test_support/temp_dir.h>

#include <gtest/gtest.h>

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
using setup_test::script_of;

TEST(InstallResults, EveryBitOnItsOwnAndTheGravestOfACombination)
{
    using install::ResultAction;
    using install::classify_install_result;
    struct Case {
        DWORD result;
        ResultAction action;
    };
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
    for (const auto& c : cases)
        EXPECT_EQ(classify_install_result(c.result), c.action) << std::hex << c.result;

    // No result with a bit set is ever taken as installed.
    for (int a = 0; a < 32; ++a)
        for (int b = a; b < 32; ++b)
            EXPECT_NE(classify_install_result((DWORD { 1 } << a) | (DWORD { 1 } << b)), ResultAction::Installed) << a << ' ' << b;
}

TEST(NormalizeDir, AnOldDirectoryThatExistsStaysElseTheDestination)
{
    test_support::TempDir temp("velmora-normalize-");
    fs::create_directories(temp.path() / "old/app");
    std::string old = "Z:" + (temp.path() / "old/app").string();
    std::replace(old.begin(), old.end(), '/', '\\');
    EXPECT_EQ(install::NormalizeDir(old, "c:\\dest\\"), old + "\\");
    EXPECT_EQ(install::NormalizeDir(old + "\\\\", "c:\\dest\\"), old + "\\");
    EXPECT_EQ(install::NormalizeDir(old + "\\gone", "c:\\dest\\"), "c:\\dest\\");
    EXPECT_EQ(install::NormalizeDir("", "c:\\dest\\"), "c:\\dest\\");
    EXPECT_EQ(install::NormalizeDir("Z:\\\\", "c:\\dest\\"), "Z:\\") << "a root keeps its backslash";
}

// One call of the version installer as the copy made it.
struct Call {
    std::string dest_name;
    UINT flags;
};

install::OptionsHooks g_hooks;

int test_install_main(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int)
{
    return install::RunInstaller(instance, commandLine ? commandLine : "",
        { [](install::InstallerState& state) { install::RunOptionsDialog(state, g_hooks); }, {} });
}

// The CR LF lines of a log.
std::vector<std::string> log_lines(const fs::path& path)
{
    const std::string text = test_support::read_file(path);
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

bool has_line(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The index of a line, or lines.size().
std::size_t line_at(const std::vector<std::string>& lines, const std::string& line)
{
    return static_cast<std::size_t>(std::find(lines.begin(), lines.end(), line) - lines.begin());
}

std::string with_stamp(std::string contents, const char* version)
{
    ver::VersionStamp s;
    s.version = *ver::parse_version(version);
    s.type = ver::FileType::App;
    const auto record = ver::encode_stamp(s);
    contents.append(record.begin(), record.end());
    return contents;
}

// The SZDD form of `data` with every byte a literal.
std::string compressed(const std::string& data, char last_char)
{
    std::string out("SZDD\x88\xF0\x27\x33" "A", 9);
    out += last_char;
    for (int k = 0; k < 4; ++k)
        out += static_cast<char>(data.size() >> (8 * k));
    for (std::size_t at = 0; at < data.size(); at += 8) {
        out += '\xFF';
        out += data.substr(at, 8);
    }
    return out;
}

// The regular files and links under a directory, relative, but for those under `skip`.
[[maybe_unused]] std::set<std::string> files_under(const fs::path& root, const std::vector<fs::path>& skip = {})
{
    std::set<std::string> files;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        if (std::find(skip.begin(), skip.end(), it->path()) != skip.end()) {
            it.disable_recursion_pending();
            continue;
        }
        if (!it->is_directory() || it->is_symlink())
            files.insert(fs::relative(it->path(), root).string());
    }
    return files;
}

class Options : public ::testing::Test {
protected:
    Options()
    {
        fs::create_directories(c("package"));
        fs::create_directories(c("app"));
        fs::create_directories(m_temp.path() / "tmp");
        ::setenv("VELMORA_ROOT", (m_temp.path() / "c").c_str(), 1);
        ::setenv("TEMP", (m_temp.path() / "tmp").c_str(), 1);
        win::register_module("INSTALL", &test_install_main);
        apps::notepad::register_module();
        m_desk = std::make_unique<desktop::Desktop>();
        m_task = std::make_unique<desktop::AdoptedTask>(*m_desk, "HOST");
        win::set_answer_script(std::nullopt);
        g_hooks = {};
    }
    ~Options() override
    {
        g_hooks = {};
        m_task.reset();
        m_desk.reset();
        ::unsetenv("VELMORA_ROOT");
        ::unsetenv("TEMP");
    }

    fs::path c(const std::string& relative) const { return m_temp.path() / "c" / relative; }
    void write_inf(const std::string& text) const { test_support::write_file(c("package/install.inf"), text); }

    // Runs INSTALL on C:\PACKAGE to its end with the destination C:\APP,
    // `answers` first; answers the log question last. The log's lines.
    std::vector<std::string> run_installer(const std::string& answers, const char* options_answers = kInstallAndExit)
    {
        fs::remove_all(m_temp.path() / "tmp");
        fs::create_directories(m_temp.path() / "tmp");
        win::clear_shown_events();
        win::set_answer_script(script_of(answers + "dialog name=DIR_SELECT field.101=c:\\app answer=OK\n" + options_answers
            + "box text=\"display the Install Log\" answer=No\n"));
        const UINT instance = WinExec("INSTALL C:\\PACKAGE", SW_SHOWNORMAL);
        EXPECT_GE(instance, HINSTANCE_ERROR);
        EXPECT_TRUE(win::pump_messages_until([&] { return GetModuleUsage(instance) == 0; }, 30000)) << "INSTALL ends";
        for (const auto& dir : setup_test::private_dirs(m_temp.path() / "tmp", "install-"))
            if (fs::exists(dir / "install.log"))
                return log_lines(dir / "install.log");
        ADD_FAILURE() << "no log";
        return {};
    }

    // The caption of the OPTIONS dialog when it was last answered.
    std::string last_options_caption() const
    {
        std::string caption;
        for (const auto& e : win::shown_events())
            if (e.kind == win::ShownEvent::Kind::Form && e.text == "OPTIONS")
                caption = e.caption;
        return caption;
    }

    std::string product_value(const std::string& section, const std::string& key) const
    {
        char buffer[256] = {};
        GetPrivateProfileString(section.c_str(), key.c_str(), "(none)", buffer, sizeof buffer, "app.ini");
        return buffer;
    }

    static constexpr const char* kInstallAndExit = "dialog name=OPTIONS answer=Install\ndialog name=OPTIONS answer=Exit\n";

    test_support::TempDir m_temp { "velmora-options-" };
    std::unique_ptr<desktop::Desktop> m_desk;
    std::unique_ptr<desktop::AdoptedTask> m_task;
};

struct ResultCase {
    const char* name;
    std::vector<DWORD> results; // the first file's, call by call
    std::string answers;
    std::vector<UINT> flags;    // the first file's calls
    const char* outcome;        // the first file's log line ending
    bool failure;
    std::optional<UINT> second; // the second file's flags, nullopt: not tried
    const char* said { nullptr }; // a line the log holds
};

TEST_F(Options, EachResultOfTheVersionInstallerIsHandledOnItsOwn)
{
    write_inf("[Install]\r\nSkipWelcome=1\r\nINIFile=app.ini\r\nVersion=2.0\r\nFileNum=2\r\nFile1=a.exe\r\nFile2=b.exe\r\n");
    constexpr UINT kKeep = VIFF_DONTDELETEOLD;
    constexpr UINT kForce = VIFF_FORCEINSTALL;
    const std::string skip = "dialog name=SKIP answer=Skip\n";
    const std::string install = "dialog name=SKIP answer=Install\n";
    const char* installed = " installed correctly...";
    const char* skipped = " was skipped...";
    const char* problems = " has problems...!";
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
        std::deque<DWORD> results(t.results.begin(), t.results.end());
        std::vector<fs::path> temps;
        g_hooks.install_file = [&](UINT flags, const std::string&, const std::string& dest_name, const std::string&,
                                   const std::string&, std::string& temp_name) -> DWORD {
            calls.push_back({ dest_name, flags });
            if (dest_name != "a.exe" || results.empty())
                return 0;
            const DWORD result = results.front();
            results.pop_front();
            if (result & VIF_TEMPFILE) {
                temp_name = "~vif" + std::to_string(temps.size()) + ".tmp";
                temps.push_back(c("app") / temp_name);
                test_support::write_file(temps.back(), "copy");
            }
            return result;
        };
        const auto lines = run_installer(t.answers);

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
        EXPECT_EQ(product_value("Version", "Version"), t.failure ? "ERROR" : "2.0");
        if (t.said) {
            EXPECT_TRUE(has_line(lines, t.said)) << t.said;
        }
        const bool stopped = t.second == std::nullopt;
        EXPECT_EQ(last_options_caption(), stopped ? "Installation Cancelled by User!" : "Installation Complete!");
        for (const auto& temp : temps)
            EXPECT_FALSE(fs::exists(temp)) << "the copy left by the installer is deleted: " << temp;
    }
}

TEST_F(Options, APackageIsInstalledByVersionWithItsDirectoriesAndTheWindowsDirectory)
{
    const std::string program = with_stamp(std::string("#!/bin/sh\necho tool\n") + std::string(600, 'x'), "2.1");
    test_support::write_file(c("package/tool.ex_"), compressed(program, 'e'));
    test_support::write_file(c("package/readme.txt"), "read me\r\n");
    test_support::write_file(c("package/vmhelp.dll"), "library");
    write_inf("[Install]\r\nSkipWelcome=1\r\nINIFile=app.ini\r\nVersion=2.1\r\nAutoCreateDir=2\r\n"
              "Dir1=bin\r\nDirWhere1=Paths\r\nDirWhat1=Programs\r\nDir2=doc\\en\r\n"
              "DTStamp=1478582272\r\n" // 1 Jan 2024, 12:00:00 in DOS form (0x5821 << 16 | 0x6000)
              "FileNum=3\r\nFile1=bin\\tool.ex_ -x,Tool\r\nFile2=doc\\en\\readme.txt\r\n"
              "File3=vmhelp.dll\r\nWinDir3=1\r\n");
    const auto lines = run_installer("");

    EXPECT_EQ(test_support::read_file(c("app/bin/tool.exe")), program) << "expanded byte for byte";
    EXPECT_EQ(test_support::read_file(c("app/doc/en/readme.txt")), "read me\r\n");
    EXPECT_EQ(test_support::read_file(c("windows/vmhelp.dll")), "library");
    EXPECT_FALSE(fs::exists(c("app/vmhelp.dll")));
    EXPECT_EQ(FileAge("C:\\APP\\BIN\\TOOL.EXE"), 1478582272);
    EXPECT_EQ(product_value("Version", "Version"), "2.1");
    EXPECT_EQ(product_value("Paths", "Programs"), "c:\\app\\bin\\");

    // Each directory is logged once it exists.
    const std::size_t created = line_at(lines, "   Created: c:\\app\\bin");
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
    test_support::write_file(c("package/tool.ex_"), compressed("tool", 'e'));
    write_inf("[Install]\r\nSkipWelcome=1\r\nFileNum=1\r\nFile1=tool.ex_ -x,Tool\r\n");
    // Read back while the run is on: the working copy goes at its end.
    auto seen = std::make_shared<std::string>();
    g_hooks.install_file = [seen](UINT, const std::string&, const std::string&, const std::string&, const std::string&,
                               std::string&) -> DWORD {
        for (const auto& entry : fs::recursive_directory_iterator(std::getenv("TEMP")))
            if (entry.path().filename() == "install.inf") {
                char buffer[256] = {};
                std::string dos = "Z:" + entry.path().string();
                std::replace(dos.begin(), dos.end(), '/', '\\');
                GetPrivateProfileString("Temp_Section", "GroupInfo1", "", buffer, sizeof buffer, dos.c_str());
                *seen = buffer;
            }
        return 0;
    };
    run_installer("");
    EXPECT_EQ(*seen, "c:\\app\\tool.exe -x");
}

} // namespace
