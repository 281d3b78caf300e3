// The real program driven through its main window: File > Encode... and
// File > Decode... answered by the answer script.
#include "program_session.h"
#include "../arcvane/tests/zip_writer.h"

#include <test_support/files.h>

#include <test_support/programs.h>
#include <text/ascii.h>

#include <random>

namespace velmora::testing {
namespace {

// The same seed gives the same bytes on each run, so a failure can be repeated. Each byte takes
// the low eight bits of one draw.
std::string random_bytes(std::size_t size, unsigned seed)
{
    std::mt19937 generator(seed);
    std::string bytes(size, '\0');
    for (auto& b : bytes)
        b = static_cast<char>(generator() & 0xFF);
    return bytes;
}

using FileDialogSession = ProgramSession;

// A round trip through both dialogs: the files are encoded as BASE64, the results are decoded
// again, and the bytes are compared with the originals.
TEST_F(FileDialogSession, EncodeAndDecodeTheFilesChosenInTheDialogs)
{
    // Longer than 65535 bytes, so a length cut to 16 bits would show: 70000 would become 4464.
    const std::string a = random_bytes(70000, 1);
    const std::string b = random_bytes(3000, 2);
    test_support::write_file(dir("in") / "a.bin", a);
    test_support::write_file(dir("in") / "b.bin", b);
    write_settings("GuessContentType=1\nCodeType=0\nHeaderType=0\n");
    answers("form name=TVMEDialog answer=OK field.FileName=\"a.bin b.bin\" field.CodeType=BASE64\n"
            "form name=TVMDoneShow answer=OK times=*\n");
    ASSERT_NE(start(), 0);
    // Being idle is not enough, since the program may also be idle before the batch begins. The
    // three files are the two encoded ones and the report.
    ASSERT_TRUE(pick({ "File", "Encode..." }, [&] { return idle() && files_in("encoded").size() >= 3; }));
    std::vector<std::string> names;
    for (const auto& file : files_in("encoded"))
        names.push_back(file.filename().string());
    // The whole list is compared, so an extra file fails the test as well as a missing one.
    EXPECT_EQ(names, (std::vector<std::string> { "a.b64", "b.b64", "vm_e_001.rpt" }));
    const std::string ini = test_support::read_file(dir("settings") / "velmora.ini");
    // The settings started with CodeType=0, so the 3 can only come from BASE64 having been chosen
    // in the dialog and saved.
    EXPECT_NE(ini.find("CodeType=3"), std::string::npos) << ini;
    // The notice of a batch of two files, with its report.
    EXPECT_EQ(shown_forms(), (std::vector<std::string> { "TVMEDialog", "TVMDoneShow" }));

    // Full paths are needed here because these files lie in the encoded directory, while the
    // dialog is expected to stay in the input directory.
    answers("form name=TVMEDialog answer=OK field.FileName=\"" + z_path(dir("encoded") / "b.b64") + " " + z_path(dir("encoded") / "a.b64")
        + "\" field.CodeType=Auto-1\nform name=TVMDoneShow answer=OK times=*\n");
    ASSERT_TRUE(pick({ "File", "Decode..." }, [&] { return idle() && files_in("decoded").size() >= 3; }));
    EXPECT_EQ(test_support::read_file(dir("decoded") / "a.bin"), a);
    EXPECT_EQ(test_support::read_file(dir("decoded") / "b.bin"), b);
    // The dialog's directory is where the next one starts.
    EXPECT_NE(test_support::read_file(dir("settings") / "velmora.ini").find("ActiveDirectory=" + text::to_lower(z_path(dir("in"), true))),
        std::string::npos);
}

// Two scripts are picked at once and each encodes its own file, so two results prove that the
// second one ran as well.
TEST_F(FileDialogSession, TheScriptsChosenInTheScriptDialogRun)
{
    test_support::write_file(dir("in") / "a.bin", random_bytes(5000, 3));
    test_support::write_file(dir("in") / "b.bin", random_bytes(700, 4));
    for (const char* name : { "a", "b" })
        test_support::write_file(dir("in") / (std::string(name) + ".vms"),
            "VELMORASCRIPT\r\nENCODE " + z_path(dir("in") / (std::string(name) + ".bin")) + "\r\nVELMORASCRIPT\r\n");
    write_settings("CodeType=0\n");
    answers("form name=TVMEDialog answer=OK field.FileName=\"a.vms b.vms\"\n"
            "form name=TVMDoneShow answer=OK times=*\n");
    ASSERT_NE(start(), 0);
    ASSERT_TRUE(pick({ "File", "Script..." }, [&] { return idle() && files_in("encoded").size() >= 2; }));
    std::vector<std::string> names;
    // Only the .uue files are collected, so a report in the same directory does not disturb the
    // comparison.
    for (const auto& file : files_in("encoded"))
        if (file.extension() == ".uue")
            names.push_back(file.filename().string());
    EXPECT_EQ(names, (std::vector<std::string> { "a.uue", "b.uue" }));
    const auto forms = shown_forms();
    ASSERT_FALSE(forms.empty());
    EXPECT_EQ(forms.front(), "TVMEDialog");

    // Cancel runs nothing.
    answers("form name=TVMEDialog answer=Cancel field.FileName=a.vms\n");
    // With the earlier result removed, a script that ran in spite of Cancel would give itself away
    // by creating the file again.
    std::filesystem::remove(dir("encoded") / "a.uue");
    ASSERT_TRUE(pick({ "File", "Script..." }, [&] { return idle(); }));
    EXPECT_FALSE(std::filesystem::exists(dir("encoded") / "a.uue"));
}

TEST_F(FileDialogSession, CancelRunsNothingAndOptionsOpenTheNotebook)
{
    test_support::write_file(dir("in") / "a.bin", "data");
    write_settings();
    // The answers are used up in order. The first Encode... is cancelled, the second one leaves
    // through the Options button, and the notebook that opens from there is cancelled too.
    answers("form name=TVMEDialog answer=Cancel field.FileName=a.bin\n"
            "form name=TVMEDialog answer=&Options...\n"
            "form name=TCONFIGURE answer=Cancel\n");
    ASSERT_NE(start(), 0);
    ASSERT_TRUE(pick({ "File", "Encode..." }, [&] { return idle(); }));
    // The second pick waits for the notebook to have been shown, because an idle program alone
    // would not tell whether it ever opened.
    ASSERT_TRUE(pick({ "File", "Encode..." }, [&] {
        const auto forms = shown_forms();
        return std::find(forms.begin(), forms.end(), "TCONFIGURE") != forms.end() && idle();
    }));
    EXPECT_TRUE(files_in("encoded").empty());
}

// Files dropped on the main window are encoded with the settings of the prompt, and the usual file
// dialog does not appear.
TEST_F(FileDialogSession, DroppedFilesAskTheDragAndDropPromptFirst)
{
    test_support::write_file(dir("in") / "a.txt", "first file\n");
    test_support::write_file(dir("in") / "b.txt", "second file\n");
    write_settings();
    // The prompt depends on this key, which is added to the settings before the program starts and
    // reads them.
    add_keys("Velmora", "PromptDragDrop=1\n");
    answers("form name=TVMDragDrop answer=OK field.DropTo=0 field.dd_EncCode=BTOA\n"
            "form name=TVMDoneShow answer=OK\n");
    ASSERT_NE(start(), 0);
    // The window has to accept dropped files before the drop is made.
    DragAcceptFiles(m_main, TRUE_);
    ASSERT_TRUE(win::drop_files(m_main, { z_path(dir("in") / "a.txt"), z_path(dir("in") / "b.txt") }));
    // No menu is involved here, so the test pumps the messages itself, for at most 30 seconds.
    ASSERT_TRUE(win::pump_messages_until([&] { return idle() && files_in("encoded").size() >= 3; }, 30000));
    std::vector<std::string> names;
    for (const auto& file : files_in("encoded"))
        names.push_back(file.filename().string());
    EXPECT_EQ(names, (std::vector<std::string> { "a.b2a", "b.b2a", "vm_e_001.rpt" }));
    // The exact list shows that the prompt came first and that no TVMEDialog followed it.
    EXPECT_EQ(shown_forms(), (std::vector<std::string> { "TVMDragDrop", "TVMDoneShow" }));
    // The choice DropTo=0 made in the prompt is written back to the settings as DDAction=0.
    EXPECT_NE(test_support::read_file(dir("settings") / "velmora.ini").find("DDAction=0"), std::string::npos);
}

// Arcvane beside the program, as an installation puts it: the Linux
// program and its .pif in the home directory.
void install_arcvane(const std::filesystem::path& home)
{
    std::filesystem::create_directories(home);
    // Without overwrite_existing the copy would throw when the home directory already holds the
    // program.
    std::filesystem::copy_file(ARCVANE_EXE, home / "arcvane", std::filesystem::copy_options::overwrite_existing);
    test_support::write_file(home / "arcvane.pif", "Arcvane\r\n");
}

TEST_F(FileDialogSession, ZipFirstAndUnzipAfterRoundTripThroughTheRealZipAndUnzip)
{
    // The archive programs belong to the machine and not to the build, so the test is skipped
    // where either one is absent.
    if (!test_support::find_program("zip") || !test_support::find_program("unzip"))
        GTEST_SKIP() << "zip and unzip are installed by scripts/setup.sh";
    install_arcvane(dir("c") / "velmora");
    // The contents differ on purpose: a long binary file, one of only seven bytes, and a text
    // whose CR LF pairs would show any conversion of line ends.
    const std::vector<std::pair<std::string, std::string>> files = { { "one.bin", random_bytes(50000, 11) }, { "two.bin", random_bytes(7, 12) },
        { "three.txt", "three\r\nlines\r\nof text\r\n" } };
    for (const auto& [name, data] : files)
        test_support::write_file(dir("in") / name, data);
    // The target directory exists before the program starts, and the settings below name it as the
    // place to unzip to.
    std::filesystem::create_directories(dir("unzipped"));
    write_settings();
    add_keys("ZIP/UNZIP", "SetUnZipDir=2\nUnZipDir=" + z_path(dir("unzipped"), true) + "\n");
    answers("form name=TVMEDialog answer=OK field.FileName=\"one.bin two.bin three.txt\" field.ZIPFirst=1\n"
            "form name=TZIP_NAME answer=OK field.NewZFName=pack\n"
            "form name=TVMDoneShow answer=OK times=*\n"
            "box text=\"ZIP archive\" answer=OK\n"
            "box text=\"UNZIP:\" answer=OK\n");
    ASSERT_NE(start(), 0);
    // The name typed into the second form, pack, becomes the name of the archive and of the
    // encoded file, so pack.uue marks the end of both steps.
    ASSERT_TRUE(pick({ "File", "Encode..." }, [&] { return idle() && std::filesystem::exists(dir("encoded") / "pack.uue"); }));
    EXPECT_TRUE(std::filesystem::exists(dir("temp") / "pack.zip"));
    // The working files passed between the two programs must be gone, while the archive itself
    // stays in the temporary directory.
    EXPECT_FALSE(std::filesystem::exists(dir("temp") / "arcvane.lst"));
    EXPECT_FALSE(std::filesystem::exists(dir("c") / "velmora" / "arcvane.dat"));

    answers("form name=TVMEDialog answer=OK field.FileName=\"" + z_path(dir("encoded") / "pack.uue") + "\" field.UNZIPAfter=1\n"
            "form name=TVMDoneShow answer=OK times=*\n"
            "box text=\"UNZIP:\" answer=OK\n");
    ASSERT_TRUE(pick({ "File", "Decode..." }, [&] { return idle() && std::filesystem::exists(dir("unzipped") / "three.txt"); }));
    // Compared inside EXPECT_TRUE, so a mismatch prints the file's name and not 50000 bytes of
    // binary data.
    for (const auto& [name, data] : files)
        EXPECT_TRUE(test_support::read_file(dir("unzipped") / name) == data) << name;
    const std::string report = test_support::read_file(dir("decoded") / "vm_d_001.rpt");
    // The report writes the directory in lower case, so the expected path is lowered before the
    // search.
    EXPECT_NE(report.find("Found file: " + text::to_lower(z_path(dir("unzipped"), true)) + "two.bin"), std::string::npos) << report;
}

TEST_F(FileDialogSession, UnzipAfterExtractsNothingOutsideItsTarget)
{
    if (!test_support::find_program("zip") || !test_support::find_program("unzip"))
        GTEST_SKIP() << "zip and unzip are installed by scripts/setup.sh";
    install_arcvane(dir("c") / "velmora");
    // An archive holding ../evil and an absolute name, encoded as it would arrive.
    const std::filesystem::path absolute = m_root / "abs";
    // The archive is built entry by entry, so both names go in exactly as given: one climbs out of
    // the target directory and one ignores it. The absolute path lies below the test's own root,
    // so even a stray file would stay there.
    test_support::write_file(dir("in") / "evil.zip", zip_writer::make_zip({ { "../evil", "x" }, { absolute.string(), "y" } }));
    write_settings();
    answers("form name=TVMEDialog answer=OK field.FileName=evil.zip\n"
            "form name=TVMDoneShow answer=OK times=*\n");
    ASSERT_NE(start(), 0);
    ASSERT_TRUE(pick({ "File", "Encode..." }, [&] { return idle() && std::filesystem::exists(dir("encoded") / "evil.uue"); }));
    answers("form name=TVMEDialog answer=OK field.FileName=\"" + z_path(dir("encoded") / "evil.uue") + "\" field.UNZIPAfter=1\n"
            "form name=TVMDoneShow answer=OK times=*\n"
            "box text=\"UNZIP\" answer=OK\n");
    ASSERT_TRUE(pick({ "File", "Decode..." }, [&] { return idle() && std::filesystem::exists(dir("decoded") / "evil.zip"); }));
    // The decoded archive can be there before the unzip step is over. Waiting for idle keeps the
    // checks for absent files from passing too early.
    win::pump_messages_until([&] { return idle(); }, 5000);
    // The three places are one level above the target, the absolute path, and the target itself
    // under a shortened name. Nothing may appear in any of them.
    EXPECT_FALSE(std::filesystem::exists(m_root / "evil"));
    EXPECT_FALSE(std::filesystem::exists(absolute));
    EXPECT_FALSE(std::filesystem::exists(dir("decoded") / "evil"));
    bool reported = false;
    // A find at position 0 would scan the whole text, while rfind with 0 matches only at its
    // start. The box must begin with ERROR and also name the refused entry.
    for (const auto& e : win::shown_events())
        if (e.kind == win::ShownEvent::Kind::MessageBox && e.text.find("../evil") != std::string::npos && e.text.rfind("ERROR", 0) == 0)
            reported = true;
    EXPECT_TRUE(reported);
}

} // namespace
} // namespace velmora::testing
