// The suite's installation disk (the build target install_disk) installed
// by the disk's own `install` into an empty drive C: whose WIN.INI starts
// Program Manager with the desktop: every file in its place, the
// compressed ones expanded byte for byte as msexpand reads them, velmora.ini
// with the product version, the Program Manager group with its items; the
// installed velmora then encodes a file and decodes it back. An
// installation from a copy of the disk maps nothing of the build tree and
// its velmora runs with the build tree hidden, and on a display of the
// test's own with the display driver beside it. The installed vmremove
// takes the installation away again. A hostile install.inf whose group name
// holds "][" adds no command to the group.
#include <apps/progman.h>
#include <text/ascii.h>
#include <win/version.h>

#include <test_support/files.h>
#include <test_support/programs.h>
#include <test_support/sample_bytes.h>
#include <test_support/temp_dir.h>

#include "../display/xvfb.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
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

std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Whether a File entry of an install.inf's text names the file `name` of its disk.
bool names_a_file(const std::string& script, const std::string& name)
{
    for (const auto& line : lines_of(script))
        if (line.starts_with("File") && line.find('=') != std::string::npos) {
            const std::string entry = line.substr(line.find('=') + 1);
            if (entry.substr(0, entry.find_first_of(",\r")) == name)
                return true;
        }
    return false;
}

bool is_elf(const fs::path& file) { return read_file(file).starts_with("\x7f" "ELF"); }

// The run path of an ELF file's dynamic section as readelf shows it ("" for none).
std::string run_path_of(const fs::path& file)
{
    const auto shown = test_support::run_capturing({ "readelf", "-d", file.string() });
    for (const auto& line : lines_of(shown.out))
        for (const std::string marker : { "Library runpath: [", "Library rpath: [" })
            if (const auto at = line.find(marker); at != std::string::npos)
                return line.substr(at + marker.size(), line.rfind(']') - at - marker.size());
    return {};
}

// A built file as the disk carries it: its run path, where it has one, made
// $ORIGIN in the room the old one took.
std::string with_origin_run_path(std::string built, const std::string& run_path)
{
    if (run_path.empty())
        return built;
    const auto at = built.find(run_path + '\0');
    if (at == std::string::npos)
        return built;
    std::string origin = "$ORIGIN";
    origin.resize(run_path.size(), '\0');
    return built.replace(at, origin.size(), origin);
}

// The objects a run initialised, from the dynamic loader's reports
// (LD_DEBUG=files) in `dir`.
std::vector<fs::path> initialised_objects(const fs::path& dir)
{
    std::vector<fs::path> objects;
    for (const auto& report : fs::directory_iterator(dir))
        for (const auto& line : lines_of(read_file(report.path())))
            if (const auto at = line.find("calling init: "); at != std::string::npos)
                objects.emplace_back(line.substr(at + std::string("calling init: ").size()));
    return objects;
}

bool lies_in(const fs::path& path, const fs::path& dir)
{
    const auto relative = fs::weakly_canonical(path).lexically_relative(fs::weakly_canonical(dir));
    return !relative.empty() && *relative.begin() != "..";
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

    // Without answers no answer script is named (and a program with a display draws).
    int run(const std::vector<std::string>& argv, const std::optional<std::string>& answers, const std::vector<std::string>& more_env = {})
    {
        std::vector<std::string> env = { "VELMORA_ROOT=" + dir("c").string(), "XDG_RUNTIME_DIR=" + dir("run").string(),
            "TEMP=" + dir("tmp").string(), "HOME=" + m_root.path().string(), "PATH=/usr/bin:/bin" };
        if (answers) {
            write_file(dir("answers.txt"), *answers);
            env.push_back("VELMORA_ANSWERS=" + dir("answers.txt").string());
        }
        if (const char* asan = std::getenv("ASAN_OPTIONS"))
            env.push_back(std::string("ASAN_OPTIONS=") + asan);
        env.insert(env.end(), more_env.begin(), more_env.end());
        test_support::RunOptions options;
        options.cwd = m_root.path();
        options.stdout_file = log();
        options.stderr_file = log();
        options.append_output = true;
        options.environment = env;
        options.time_limit = std::chrono::seconds(120);
        return test_support::run_program(argv, options);
    }

    // A run with the dynamic loader's report of the objects it initialised,
    // none of which lies in the build tree.
    std::pair<int, std::vector<fs::path>> traced(const std::vector<std::string>& argv, const std::optional<std::string>& answers,
        std::vector<std::string> more_env = {})
    {
        const fs::path reports = dir("loader-" + std::to_string(++m_traced_runs));
        fs::create_directories(reports);
        more_env.push_back("LD_DEBUG=files");
        more_env.push_back("LD_DEBUG_OUTPUT=" + (reports / "run").string());
        const int status = run(argv, answers, more_env);
        const auto objects = initialised_objects(reports);
        EXPECT_FALSE(objects.empty()) << "the loader reports what it initialises";
        for (const auto& object : objects)
            EXPECT_FALSE(lies_in(object, BUILD_TREE)) << object << " of the build tree";
        return { status, objects };
    }

    // The main job's input (sample bytes of `seed`, returned) and its
    // settings, which encode into job/encoded and decode into job/decoded.
    std::string main_job(std::uint32_t seed)
    {
        const auto bytes = test_support::sample_bytes(150000, seed);
        const std::string original(bytes.begin(), bytes.end());
        write_file(dir("job/data.bin"), original);
        std::string settings = read_file(DEMO_INI);
        settings = replaced(settings, "@ENCODED@", dos_dir(dir("job/encoded")));
        settings = replaced(settings, "@DECODED@", dos_dir(dir("job/decoded")));
        write_file(dir("job/settings/velmora.ini"), settings);
        return original;
    }

    std::vector<ProgramGroup> groups() const
    {
        return apps::progman::parse_groups(read_file(dir("c/windows/progman.grp"))).value_or(std::vector<ProgramGroup> {});
    }

    test_support::TempDir m_root { "velmora-disk-" };
    int m_traced_runs { 0 };
};

bool has_object(const std::vector<fs::path>& objects, const fs::path& file)
{
    return std::any_of(objects.begin(), objects.end(), [&](const fs::path& o) { return fs::weakly_canonical(o) == fs::weakly_canonical(file); });
}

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
    // their run path made $ORIGIN and their version record; the data files
    // are as msexpand expands them.
    const fs::path home = dir("c/velmora");
    const std::vector<std::pair<std::string, fs::path>> built {
        { "libvmhlpkey.so", VMHLPKEY_SO }, { "scdlink", SCDLINK_EXE } };
    for (const auto& entry : fs::directory_iterator(disk)) {
        const std::string name = entry.path().filename().string();
        if (name == "install.inf" || name == "install")
            continue;
        if (!names_a_file(read_file(disk / "install.inf"), name)) {
            EXPECT_FALSE(fs::exists(home / name)) << name << " is the installer's own";
            continue;
        }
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
            EXPECT_TRUE(std::string(code.begin(), code.end()) == with_origin_run_path(read_file(source->second), run_path_of(source->second)))
                << plain << " is the built file";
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
    const std::string original = main_job(5);
    const std::string velmora = (home / "velmora").string();
    ASSERT_EQ(run({ velmora, dir("job/settings").string() + "/", dir("job/data.bin").string() }, ""), 0);
    ASSERT_TRUE(fs::exists(dir("job/encoded/data.uue")));
    ASSERT_EQ(run({ velmora, dir("job/settings").string() + "/", dir("job/encoded/data.uue").string() }, ""), 0);
    EXPECT_TRUE(read_file(dir("job/decoded/data.bin")) == original) << "the installed velmora decodes its own encoding back";
}

// A copy of the disk away from the build installs the suite, and the
// installation runs on its own: every program and library it holds finds
// the libraries it needs beside itself, no run maps an object of the build
// tree, and the installed velmora does the main job with the build tree
// hidden.
TEST_F(InstallDisk, AnInstallationNeedsNothingOfTheBuildTree)
{
    const fs::path build = BUILD_TREE;
    const fs::path disk = dir("disk");
    fs::copy(INSTALL_DISK, disk, fs::copy_options::recursive);
    const fs::path home = dir("c/velmora");

    // The installer runs from the disk with its libraries, and Program
    // Manager's, beside it.
    const auto [installed, installer_objects] = traced({ (disk / "install").string(), disk.string() }, kInstallAnswers);
    ASSERT_EQ(installed, 0);
    EXPECT_TRUE(has_object(installer_objects, disk / "libvelmora_platform.so"));
    EXPECT_TRUE(has_object(installer_objects, disk / "libapp_progman.so")) << "Program Manager, loaded from the disk";
    EXPECT_EQ(groups().size(), 1U);

    // Each installed program and library finds what it needs in the installation.
    for (const auto& entry : fs::directory_iterator(home)) {
        if (!entry.is_regular_file() || !is_elf(entry.path()))
            continue;
        const std::string name = entry.path().filename().string();
        const std::string run_path = run_path_of(entry.path());
        EXPECT_TRUE(run_path.empty() || run_path == "$ORIGIN") << name << " has the run path " << run_path;
        const auto ldd = test_support::run_capturing({ "ldd", entry.path().string() });
        EXPECT_EQ(ldd.exit_code, 0) << name;
        for (const auto& line : lines_of(ldd.out)) {
            const auto arrow = line.find(" => ");
            if (arrow == std::string::npos)
                continue;
            const std::string library = std::string(text::trim(std::string_view(line).substr(0, arrow)));
            std::string found = line.substr(arrow + 4);
            found = found.substr(0, found.find(" ("));
            EXPECT_EQ(found.find("not found"), std::string::npos) << name << ": " << line;
            if (fs::exists(home / library))
                EXPECT_EQ(fs::path(found), home / library) << name << " finds " << library << " beside itself";
            else
                EXPECT_FALSE(lies_in(found, build)) << name << ": " << line;
        }
    }

    // The main job with the installed velmora.
    const std::string original = main_job(7);
    const std::string velmora = (home / "velmora").string();
    const std::string settings_dir = dir("job/settings").string() + "/";
    const auto [encoded, velmora_objects] = traced({ velmora, settings_dir, dir("job/data.bin").string() }, "");
    ASSERT_EQ(encoded, 0);
    EXPECT_TRUE(has_object(velmora_objects, home / "libvmengine.so"));
    ASSERT_TRUE(fs::exists(dir("job/encoded/data.uue")));

    // Again with the build tree out of sight.
    const std::string hide = HIDE_DIRECTORY_EXE;
    fs::remove_all(dir("job/encoded"));
    fs::create_directories(dir("job/encoded"));
    const int hidden_encode = run({ hide, build.string(), velmora, settings_dir, dir("job/data.bin").string() }, "");
    if (hidden_encode == 77)
        GTEST_SKIP() << "no user namespaces here to hide the build tree in (see the log)";
    ASSERT_EQ(hidden_encode, 0) << "the installed velmora encodes with the build tree hidden";
    ASSERT_EQ(run({ hide, build.string(), velmora, settings_dir, dir("job/encoded/data.uue").string() }, ""), 0);
    EXPECT_TRUE(read_file(dir("job/decoded/data.bin")) == original) << "and decodes its encoding back";
}

// Xvfb of the test's own, as the display tests start it.
class OwnDisplay : public display_test::XvfbFixture {
public:
    // Skips the running test when Xvfb is missing.
    void start() { start_display({ "Xvfb", "xwininfo" }); }
    const std::string& display() const { return m_display; }

private:
    void TestBody() override { }
};

// On a display the installed velmora loads the display driver and the
// drawing layer from the installation, draws its window and does the job.
TEST_F(InstallDisk, TheInstalledVelmoraDrawsWithTheDriverBesideIt)
{
    const fs::path disk = dir("disk");
    fs::copy(INSTALL_DISK, disk, fs::copy_options::recursive);
    ASSERT_EQ(run({ (disk / "install").string(), disk.string() }, kInstallAnswers), 0);
    OwnDisplay screen;
    screen.start();
    if (IsSkipped() || screen.display().empty())
        return;
    const fs::path home = dir("c/velmora");
    main_job(9);
    // No answer script: velmora draws, and the job's CloseWhenDone ends it.
    const auto [status, objects] = traced({ (home / "velmora").string(), dir("job/settings").string() + "/", dir("job/data.bin").string() },
        std::nullopt, { "DISPLAY=" + screen.display() });
    ASSERT_EQ(status, 0);
    EXPECT_TRUE(has_object(objects, home / "libwin_x11.so")) << "the display driver";
    EXPECT_TRUE(has_object(objects, home / "libwin_gdi.so")) << "the drawing layer";
    EXPECT_TRUE(fs::exists(dir("job/encoded/data.uue")));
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
        EXPECT_TRUE(velmora == read_file(disk / "velmora")) << "the older program is replaced";
        const std::string vmesock = read_file(home / "vmesock");
        EXPECT_EQ(vmesock.starts_with("a vmesock newer than the disk's"), c.newer_kept);
        EXPECT_EQ(vmesock == read_file(disk / "vmesock"), !c.newer_kept);
        EXPECT_FALSE(fs::exists(home / "vmengine.so")) << "the old file the script names is deleted";
        const std::string upgraded = read_file(dir("c/windows/velmora.ini"));
        for (const auto& rule : rules)
            EXPECT_EQ(ini_value(upgraded, rule.key), rule.upgraded) << rule.key;
        EXPECT_EQ(groups().size(), 1U) << "the group is made again";
    }
}

// The installed vmremove takes away, with FULL, everything the disk
// installed but itself and the sub-directory the script made, and the
// settings file; and says so. It finds the package where it was installed,
// in the usual directory or in one the user chose.
TEST_F(InstallDisk, AFullUninstallTakesAwayWhatTheDiskInstalled)
{
    const fs::path disk = INSTALL_DISK;
    for (const std::string destination : { "velmora", "app" }) {
        SCOPED_TRACE(destination);
        const std::string answers = "dialog name=WELCOME answer=OK\ndialog name=DIR_SELECT field.101=c:\\" + destination
            + " answer=OK\n" + std::string(kInstallAnswers).substr(std::string("dialog name=WELCOME answer=OK\n").size());
        ASSERT_EQ(run({ (disk / "install").string(), disk.string() }, answers), 0);
        const fs::path home = dir("c/" + destination);
        write_file(home / "mine.txt", "the user's own file");
        ASSERT_TRUE(fs::exists(dir("c/windows/velmora.ini")));

        ASSERT_EQ(run({ (home / "vmremove").string(), "FULL", "C:\\WINDOWS\\VELMORA.INI", "0" },
                      "box caption=Confirmation text=DELETE answer=Yes\n"),
            0);
        std::vector<std::string> left;
        for (const auto& entry : fs::directory_iterator(home))
            left.push_back(entry.path().filename().string());
        std::sort(left.begin(), left.end());
        EXPECT_EQ(left, (std::vector<std::string> { "mine.txt", "spool", "vmremove" }));
        EXPECT_FALSE(fs::exists(dir("c/windows/velmora.ini")));
        const std::string said = read_file(log());
        EXPECT_NE(said.find("c:\\" + destination + "\\libvelmora_platform.so uninstalled."), std::string::npos) << said;
        EXPECT_NE(said.find("UnInstall Successful!"), std::string::npos) << said;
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
