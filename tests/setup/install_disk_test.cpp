// The suite's installation disk (the build target install_disk) installed
// by the disk's own `install` into an empty drive C: whose WIN.INI starts
// Program Manager with the desktop: every file in its place, the
// compressed ones expanded byte for byte as msexpand reads them, velmora.ini
// with the product version, the Program Manager group with its items; the
// installed velmora then encodes a file and decodes it back. A hostile
// install.inf whose group name holds "][" adds no command to the group.
#include <apps/progman.h>
#include <win/version.h>

#include <test_support/files.h>
#include <test_support/programs.h>
#include <test_support/sample_bytes.h>
#include <test_support/temp_dir.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <span>
#include <utility>
#include <string>
#include <vector>

namespace apps::progman {
void PrintTo(const ProgramGroup& group, std::ostream* out)
{
    *out << "group \"" << group.name << "\" {";
    for (const auto& item : group.items)
        *out << " [" << item.command_line << " | " << item.title << "]";
    *out << " }";
}
} // namespace apps::progman

namespace {

namespace fs = std::filesystem;
using apps::progman::ProgramGroup;
using apps::progman::ProgramItem;
using test_support::read_file;
using test_support::write_file;

std::string dos_dir(const fs::path& path)
{
    std::string dos = "Z:" + path.string();
    std::replace(dos.begin(), dos.end(), '/', '\\');
    return dos + "\\";
}

// The value of a key in a settings file's text ("" when it is missing).
std::string ini_value(const std::string& text, const std::string& key)
{
    const std::string line = "\n" + key + "=";
    const auto at = text.find(line);
    if (at == std::string::npos)
        return {};
    const auto start = at + line.size();
    return text.substr(start, text.find_first_of("\r\n", start) - start);
}

std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

class InstallDisk : public ::testing::Test {
protected:
    InstallDisk()
    {
        for (const char* d : { "c/windows", "run", "tmp", "job/settings", "job/encoded", "job/decoded" })
            fs::create_directories(dir(d));
        fs::permissions(dir("run"), fs::perms::owner_all);
        // The desktop's shell, as WIN.INI names it on the systems the installer was made for.
        write_file(dir("c/windows/win.ini"), "[windows]\r\nrun=progman.exe\r\n");
    }
    ~InstallDisk() override
    {
        if (::testing::Test::HasFailure())
            std::cerr << "programs said:\n" << read_file(log()) << "\n";
    }

    fs::path dir(const std::string& name) const { return m_root.path() / name; }
    fs::path log() const { return m_root.path() / "programs.log"; }

    int run(const std::vector<std::string>& argv, const std::string& answers)
    {
        write_file(dir("answers.txt"), answers);
        std::vector<std::string> env = { "VELMORA_ROOT=" + dir("c").string(), "XDG_RUNTIME_DIR=" + dir("run").string(),
            "TEMP=" + dir("tmp").string(), "HOME=" + m_root.path().string(), "PATH=/usr/bin:/bin",
            "VELMORA_ANSWERS=" + dir("answers.txt").string() };
        if (const char* asan = std::getenv("ASAN_OPTIONS"))
            env.push_back(std::string("ASAN_OPTIONS=") + asan);
        test_support::RunOptions options;
        options.stdout_file = log();
        options.stderr_file = log();
        options.append_output = true;
        options.environment = env;
        options.time_limit = std::chrono::seconds(120);
        return test_support::run_program(argv, options);
    }

    std::vector<ProgramGroup> groups() const
    {
        return apps::progman::parse_groups(read_file(dir("c/windows/progman.grp"))).value_or(std::vector<ProgramGroup> {});
    }

    test_support::TempDir m_root { "velmora-disk-" };
};

constexpr const char* kInstallAnswers = "dialog name=WELCOME answer=OK\n"
                                        "dialog name=OPTIONS answer=Install\n"
                                        "dialog name=OPTIONS answer=Exit\n"
                                        "box text=\"view the README\" answer=No\n"
                                        "box text=\"display the Install Log\" answer=No\n";

TEST_F(InstallDisk, InstallsTheSuiteThatWasBuiltAndItsVelmoraRunsTheMainJob)
{
    const fs::path disk = INSTALL_DISK;
    ASSERT_TRUE(fs::exists(disk / "install.inf")) << "the install_disk target lays it out";
    ASSERT_EQ(run({ (disk / "install").string(), disk.string() }, kInstallAnswers), 0);

    // Every file of the disk in the suite's home, byte for byte: copied as it
    // is, or expanded. The compressed programs are the built files with
    // their version record; the data files are as msexpand expands them.
    const fs::path home = dir("c/velmora");
    const std::vector<std::pair<std::string, fs::path>> built {
        { "libvmhlpkey.so", VMHLPKEY_SO }, { "scdlink", SCDLINK_EXE } };
    for (const auto& entry : fs::directory_iterator(disk)) {
        const std::string name = entry.path().filename().string();
        if (name == "install.inf" || name == "install")
            continue;
        if (name.back() != '_') {
            EXPECT_TRUE(read_file(home / name) == read_file(entry.path())) << name << " differs from the disk's";
            continue;
        }
        const std::string plain = name.substr(0, name.size() - 1);
        ASSERT_TRUE(fs::exists(home / plain)) << plain;
        const std::string installed = read_file(home / plain);
        const auto source = std::find_if(built.begin(), built.end(), [&](const auto& b) { return b.first == plain; });
        if (source != built.end()) {
            const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(installed.data()), installed.size());
            const auto stamp = ver::read_stamp(bytes);
            ASSERT_TRUE(stamp) << plain << " carries the product version";
            EXPECT_EQ(ver::format_version(stamp->version), "2.7.3.0");
            const auto code = ver::without_stamp(bytes);
            EXPECT_TRUE(std::string(code.begin(), code.end()) == read_file(source->second)) << plain << " is the built file";
        } else {
            const auto expanded = test_support::run_capturing({ "msexpand" }, { .stdin_file = entry.path() });
            ASSERT_EQ(expanded.exit_code, 0) << name;
            EXPECT_EQ(installed, expanded.out) << plain << " as msexpand expands it";
        }
    }

    const std::string ini = read_file(dir("c/windows/velmora.ini"));
    EXPECT_NE(ini.find("[Velmora]"), std::string::npos) << ini;
    EXPECT_EQ(ini_value(ini, "Version"), "2.7.3") << ini;
    EXPECT_EQ(ini_value(ini, "SpoolDir"), "c:\\velmora\\spool\\") << "the sub-directory the script names, in its key";

    const std::vector<ProgramGroup> expected_groups {
        { "Velmora", { { "c:\\velmora\\velmora", "Velmora", { "c:\\velmora\\velmora", "0" } },
                         { "notepad.exe c:\\velmora\\readme.txt", "Read Me", {} } } },
    };
    EXPECT_EQ(groups(), expected_groups);

    // The main job with the installed program.
    const auto bytes = test_support::sample_bytes(150000, 5);
    write_file(dir("job/data.bin"), std::string(bytes.begin(), bytes.end()));
    std::string settings = read_file(DEMO_INI);
    settings = replaced(settings, "@ENCODED@", dos_dir(dir("job/encoded")));
    settings = replaced(settings, "@DECODED@", dos_dir(dir("job/decoded")));
    write_file(dir("job/settings/velmora.ini"), settings);
    const std::string velmora = (home / "velmora").string();
    ASSERT_EQ(run({ velmora, dir("job/settings").string() + "/", dir("job/data.bin").string() }, ""), 0);
    ASSERT_TRUE(fs::exists(dir("job/encoded/data.uue")));
    ASSERT_EQ(run({ velmora, dir("job/settings").string() + "/", dir("job/encoded/data.uue").string() }, ""), 0);
    EXPECT_TRUE(read_file(dir("job/decoded/data.bin")) == std::string(bytes.begin(), bytes.end()))
        << "the installed velmora decodes its own encoding back";
}

// An older installation of the suite upgraded from the disk, the question
// about a file that is newer on disk answered both ways.
TEST_F(InstallDisk, UpgradesAnOlderInstallationByVersionsAndTheScriptsRules)
{
    const fs::path disk = INSTALL_DISK;
    const fs::path home = dir("c/velmora");
    const auto stamped = [&](const std::string& name, const std::string& content, const char* version) {
        write_file(home / name, content);
        ASSERT_EQ(test_support::run_program({ VERSTAMP_EXE, "--type", "app", version, (home / name).string() }), 0);
    };
    // What the rules of the disk's install.inf make of the old settings.
    struct Rule {
        const char* key;
        const char* old_value; // nullptr: not in the old file
        const char* upgraded;
    };
    const std::vector<Rule> rules {
        { "HomeDirectory", "c:\\old\\", "c:\\velmora\\" },   // path: the destination, always
        { "SoundEffects", "TRUE", "1" },                          // flag: the old value, as 0 or 1
        { "InteractiveMode", "2", "2" },                          // keep: the old value
        { "TempDirectory", "c:\\gone\\", "c:\\velmora\\" },  // directory: an old one that is gone becomes the destination
        { "Version", "2.7.2", "2.7.3" },                          // the installed version
        { "WhereX", "40", "40" },                                 // no rule: left alone
    };
    struct Case {
        const char* skip_answer;
        bool newer_kept;
    };
    for (const Case c : { Case { "Skip", true }, Case { "Install", false } }) {
        SCOPED_TRACE(c.skip_answer);
        fs::remove_all(home);
        fs::remove(dir("c/windows/progman.grp"));
        fs::create_directories(dir("c/old"));
        stamped("velmora", "the older velmora", "2.7.2");
        stamped("vmesock", "a vmesock newer than the disk's", "2.8");
        write_file(home / "vmengine.so", "the engine under its older name");
        std::string ini = "[Velmora]\r\n";
        for (const auto& rule : rules)
            if (rule.old_value)
                ini += std::string(rule.key) + "=" + rule.old_value + "\r\n";
        write_file(dir("c/windows/velmora.ini"), ini);

        ASSERT_EQ(run({ (disk / "install").string(), disk.string() },
                      std::string("dialog name=WELCOME answer=OK\ndialog name=DIR_SELECT field.101=c:\\velmora answer=OK\n"
                                  "dialog name=OPTIONS answer=Upgrade\ndialog name=OPTIONS answer=Exit\n"
                                  "dialog name=VERSION answer=OK\ndialog name=SKIP answer=")
                          + c.skip_answer + "\nbox text=\"view the README\" answer=No\nbox text=\"display the Install Log\" answer=No\n"),
            0);

        const std::string velmora = read_file(home / "velmora");
        EXPECT_TRUE(velmora.starts_with(read_file(VELMORA_EXE))) << "the older program is replaced";
        const std::string vmesock = read_file(home / "vmesock");
        EXPECT_EQ(vmesock.starts_with("a vmesock newer than the disk's"), c.newer_kept);
        EXPECT_EQ(vmesock.starts_with(read_file(VMESOCK_EXE)), !c.newer_kept);
        EXPECT_FALSE(fs::exists(home / "vmengine.so")) << "the old file the script names is deleted";
        const std::string upgraded = read_file(dir("c/windows/velmora.ini"));
        for (const auto& rule : rules)
            EXPECT_EQ(ini_value(upgraded, rule.key), rule.upgraded) << rule.key;
        EXPECT_EQ(groups().size(), 1U) << "the group is made again";
    }
}

TEST_F(InstallDisk, NamesLeadingOutOfTheDestinationPlaceNothingThere)
{
    write_file(dir("package/readme.txt"), "read me\r\n");
    write_file(dir("package/x.txt"), "not to be placed\r\n");
    write_file(dir("victim.txt"), "kept\r\n");
    write_file(dir("c/victim.txt"), "kept\r\n");
    write_file(dir("package/install.inf"),
        "[Install]\r\nINIFile=tool.ini\r\nDefaultDestDir=c:\\tool\r\nSkipWelcome=1\r\nAutoCreateDir=1\r\n"
        "Dir1=..\\..\\made\r\nFileNum=5\r\nFile1=readme.txt,Read Me\r\nFile2=..\\..\\x.txt\r\n"
        "File3=C:\\WINDOWS\\..\\..\\etc\\x.txt\r\nFile4=" + dir("outside").string() + "/x.txt\r\nFile5="
            + dos_dir(dir("outside")) + "x.txt\r\nVersionField=Tool\r\nVersion=1.0\r\nGroupName=Tool\r\nGFiles=1\r\n"
            + "[Clean]\r\nClean1=..\\victim.txt\r\nClean2=" + dos_dir(m_root.path()) + "victim.txt\r\n");
    EXPECT_EQ(run({ INSTALL_EXE, dir("package").string() }, kInstallAnswers), 1) << "the installation was unsuccessful";

    EXPECT_EQ(read_file(dir("c/tool/readme.txt")), "read me\r\n");
    for (const char* kept : { "victim.txt", "c/victim.txt" })
        EXPECT_EQ(read_file(dir(kept)), "kept\r\n") << kept;
    for (const char* absent : { "outside", "made", "x.txt", "c/x.txt", "c/made", "c/etc" })
        EXPECT_FALSE(fs::exists(dir(absent))) << absent;
    EXPECT_FALSE(fs::exists("/etc/x.txt"));
    EXPECT_TRUE(groups().empty()) << "an unsuccessful installation makes no group";
}

TEST_F(InstallDisk, AHostileGroupNameAddsNoCommand)
{
    const std::string hostile = "Evil)][DeleteGroup(Main)][CreateGroup(x";
    write_file(dir("c/windows/progman.grp"), "Program Manager groups\ngroup\tMain\nitem\tc:\\windows\\notepad.exe\tNotepad\n");
    write_file(dir("package/readme.txt"), "read me\r\n");
    write_file(dir("package/install.inf"),
        "[Install]\r\nINIFile=tool.ini\r\nDefaultDestDir=c:\\tool\r\nSkipWelcome=1\r\nFileNum=1\r\n"
        "File1=readme.txt,Read Me\r\nVersionField=Tool\r\nVersion=1.0\r\nGroupName="
            + hostile + "\r\nGFiles=1\r\nGFile1=notepad.exe\r\n");
    ASSERT_EQ(run({ INSTALL_EXE, dir("package").string() }, kInstallAnswers), 0);
    const std::vector<ProgramGroup> expected {
        { "Main", { { "c:\\windows\\notepad.exe", "Notepad", {} } } },
        { hostile, { { "notepad.exe c:\\tool\\readme.txt", "Read Me", {} } } },
    };
    EXPECT_EQ(groups(), expected) << "Main was not deleted: the whole name is one argument";
}

} // namespace
