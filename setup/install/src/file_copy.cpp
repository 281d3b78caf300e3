// InstallFiles: the sub-directories, the files of every disk installed by
// version, the group step, the installed version and the old files removed.
#include <install/install_names.h>
#include <install/installer_dialogs.h>
#include <install/options.h>

#include <common/utility.h>
#include <text/ascii.h>
#include <win/dos.h>
#include <win/lzexpand.h>
#include <win/profile.h>
#include <win/user.h>
#include <win/version.h>

#include <array>
#include <filesystem>
#include <initializer_list>

#include <sys/stat.h>

namespace install {

namespace {

namespace fs = std::filesystem;

// Carries out the copy that the OPTIONS dialog starts and settles the outcome of the run.
// InstallFiles() drives a Copier through optional sub-directories, the files of each disk, an
// optional group step and finish(), in that order. Each file is first worked out as a FileJob,
// then installed in a retry loop and reported. Two shared flags steer the rest: `failure` in the
// installer state decides between success and "ERROR", and `cancel_requested` in the run ends the
// copy between files. The group step and the removal of old files need both flags clear, while
// finish() runs in every case.
constexpr const char* kNoMoreFiles = "$$$$$$$$.###";
constexpr const char* kNoMoreDirs = "---error_detected";
// Default for reading DirWhere; getting it back means the directory has no setting to be written.
constexpr const char* kNoDirWhere = "---not_detected";

// The order matters: report() uses the value as an index into its table of line endings.
enum class FileOutcome { Installed, Skipped, Problems };

std::string quoted(const std::string& name) { return "\"" + name + "\""; }

std::string with_backslash(std::string dir)
{
    if (dir.empty() || dir.back() != '\\')
        dir += '\\';
    return dir;
}

// The destination directory is passed twice, as the target and as the place where the existing
// file is looked for, so versions are compared with the very file to be replaced. `temp_name` is
// set only when the result says a temporary file was left behind.
DWORD ver_install_file(UINT flags, const std::string& source_name, const std::string& dest_name,
    const std::string& source_dir, const std::string& dest_dir, std::string& temp_name)
{
    char temp[260] = {};
    UINT length = sizeof temp;
    const DWORD result = VerInstallFile(flags, source_name.c_str(), dest_name.c_str(), source_dir.c_str(), dest_dir.c_str(),
        dest_dir.c_str(), temp, &length);
    if (result & VIF_TEMPFILE)
        temp_name = temp;
    return result;
}

// The name a source expands to: its compressed header's, else its own.
std::string destination_name(const std::string& source_path, const std::string& name)
{
    auto file = kernel::DosFile::open(source_path, kernel::DosFile::Access::Read);
    if (!file)
        return name;
    std::array<std::uint8_t, lz::kHeaderSize> head {};
    auto n = file->read(head.data(), head.size());
    if (!n)
        return name;
    // Only the bytes really read are passed on, so the zero padding behind a very short file is
    // not taken for header data.
    const auto header = lz::read_header(std::span<const std::uint8_t>(head.data(), *n));
    return header ? lz::expanded_name(name, *header) : name;
}

// Makes every missing level of a directory; true when it exists after.
bool make_directories(const std::string& dos_path)
{
    auto linux_path = kernel::dos_to_linux(dos_path);
    if (!linux_path)
        return false;
    std::error_code error;
    fs::create_directories(*linux_path, error);
    return fs::is_directory(*linux_path, error);
}

// One File entry, worked out: where it comes from and where it goes.
struct FileJob {
    int disk { 0 };
    int number { 0 };
    FileEntry entry;
    std::string dest_dir;  // full DOS path with a trailing backslash; empty: the name was refused
    std::string dest_name;
};

// Serves a single run and keeps references to the dialog's run and the installer state, so both
// must outlive it.
class Copier {
public:
    explicit Copier(OptionsRun& run)
        : m_run(run)
        , m_state(run.state)
        , m_script(run.state.script())
    {
    }

    void make_subdirectories();
    // The files of every disk, until the copy is ended.
    void copy_disks();
    void finish();

private:
    void log(const std::string& text) { m_state.log.write_line(text); }
    // Nothing in the copier clears the flag again: one failure makes finish() record "ERROR",
    // however many files went well.
    void fail() { m_state.failure = true; }
    long number(const std::string& key, long fallback) const { return read_number(m_script, "Install", key, fallback); }

    bool wait_for_disk(int disk);
    FileJob prepare(int disk, int file);
    FileOutcome install(const FileJob& job);
    void report(const FileJob& job, FileOutcome outcome);
    void stamp(const std::string& path);
    void delete_old_files();
    // Ends the copy as a cancel does.
    void stop()
    {
        // All three are needed: m_stopped ends the loops of copy_disks(), cancel_requested keeps
        // the group step and the removal of old files from running and picks the closing title,
        // and fail() makes the recorded version "ERROR".
        m_stopped = true;
        m_run.cancel_requested = true;
        fail();
    }
    int skip_dialog(const std::string& message, bool offer_install)
    {
        return RunSkip(m_state, m_run.dialog, message, offer_install);
    }

    OptionsRun& m_run;
    InstallerState& m_state;
    ProfileScript m_script;
    bool m_stopped { false };
};

void Copier::make_subdirectories()
{
    log("");
    log("Creating sub-directories:");
    const ProductSettings product(m_state);
    const auto dirs = read_numbered(m_script, "Install", "Dir", kNoMoreDirs);
    for (std::size_t k = 0; k < dirs.size(); ++k) {
        // Entries are numbered from 1, so element 0 of the list pairs with DirWhere and DirWhat
        // number 1.
        const int n = static_cast<int>(k + 1);
        const std::string path = m_state.dest_dir + dirs[k];
        const auto inside = path_inside(m_state.dest_dir, dirs[k]);
        if (!inside)
            log("   " + path + " leaves the destination directory...");
        // A refused or failed directory marks the run failed but does not end it; the remaining
        // directories and the files are still tried.
        if (!inside || !make_directories(*inside)) {
            m_state.box(path + " could not be created!", MB_OK, MB_ICONEXCLAMATION);
            log(path + " could not be created!");
            fail();
            continue;
        }
        log("   Created: " + path);
        const std::string where = read_text(m_script, "Install", NumberedKey("DirWhere", n), kNoDirWhere);
        // DirWhere names the section and DirWhat the key, "Directory" when absent. With
        // destination "c:\app\" and entry "data", the value written is "c:\app\data\".
        if (where != kNoDirWhere)
            product.write(where, read_text(m_script, "Install", NumberedKey("DirWhat", n), "Directory"), with_backslash(path));
    }
}

// A disk is recognised by a file named after it: for disk 2 and source "a:\" that is "a:\Disk2".
// The check is repeated after every OK, and the message is rebuilt each time, so it follows a
// source directory changed in the dialog. False means the user gave up.
bool Copier::wait_for_disk(int disk)
{
    for (;;) {
        if (kernel::DosFile::open(m_state.source_dir + "Disk" + std::to_string(disk), kernel::DosFile::Access::Read))
            return true;
        const std::string message = "Please Insert Disk " + std::to_string(disk) + " in " + text::to_upper(m_state.source_dir);
        const int answer = RunNewDrive(m_state, m_run.dialog, message);
        SetDlgItemText(m_run.dialog, ids::OptionsSourceText, text::to_lower(m_state.source_dir).c_str());
        if (answer != IDOK)
            return false;
    }
}

// Every early return leaves `dest_dir` empty, which copy_disks() reads as a refusal. The disk,
// number and entry are filled in first so that a refused file can still be named in the log.
FileJob Copier::prepare(int disk, int file)
{
    FileJob job;
    job.disk = disk;
    job.number = file;
    job.entry = parse_file_entry(read_text(m_script, "Install", NumberedKey("File", file), kNoMoreFiles));
    const bool windows = number(NumberedKey("WinDir", file), 0) == 1;
    const bool system = number(NumberedKey("SysDir", file), 0) == 1;
    if (!is_plain_name(job.entry.name))
        return job;
    std::optional<std::string> dir;
    // The Windows directory wins when both marks are set, and the directory part of the entry is
    // ignored for marked files.
    if (windows || system) {
        kernel::windows_directory(); // made when missing, with the system directory
        dir = path_inside(windows ? kernel::kWindowsDirectory : kernel::kSystemDirectory, "");
    }
    else
        dir = path_inside(m_state.dest_dir, job.entry.directory);
    if (!dir)
        return job;
    const std::string dest_name = destination_name(m_state.source_dir + job.entry.name, job.entry.name);
    // Checked a second time because this name may come from the source file's header and not from
    // the script.
    if (!is_plain_name(dest_name))
        return job;
    job.dest_dir = with_backslash(text::to_lower(*dir));
    job.dest_name = dest_name;
    return job;
}

// Tries one file until there is an outcome. `forced` allows a single retry of a refused file, so
// the loop cannot run on: for an older source, the first try asks the user, OK sets `forced`, and
// the second try either installs or ends. Skipped does not fail the run by itself; the cases that
// should fail it call fail() or stop(), and report() does so for Problems.
FileOutcome Copier::install(const FileJob& job)
{
    const InstallFileProc& install_file = m_run.hooks.install_file ? m_run.hooks.install_file : ver_install_file;
    const std::string& source = job.entry.name;
    const std::string& dest = job.dest_name;
    const std::string dest_path = job.dest_dir + dest;
    bool forced = false;
    for (;;) {
        // The first try lets the version check object; a forced try, or any try once install_all
        // is set, overrides it.
        const UINT flags = (m_state.install_all || forced) ? VIFF_FORCEINSTALL : VIFF_DONTDELETEOLD;
        std::string temp;
        const DWORD result = install_file(flags, source, dest, m_state.source_dir, job.dest_dir, temp);
        // The copy the service left behind is never used: the installer retries from the source.
        if (!temp.empty() && is_plain_name(temp))
            DeleteFile((job.dest_dir + temp).c_str());

        std::string message;
        bool offer = !m_state.install_all;
        switch (classify_install_result(result)) {
        case ResultAction::Installed:
            stamp(dest_path);
            return FileOutcome::Installed;
        case ResultAction::RetryForced:
            // Retried without asking. The test is on `forced` and not on the flags, so with
            // install_all the same call may be made twice, but no more.
            if (forced)
                return FileOutcome::Problems;
            forced = true;
            continue;
        case ResultAction::SourceOld:
            message = "Source file " + quoted(source) + " is older than existing file...";
            break;
        case ResultAction::DifferentLanguage:
            message = "Incorrect Language or Code Page values...";
            break;
        case ResultAction::DifferentCodePage:
            message = "Incorrect Code Page Value...";
            break;
        case ResultAction::WriteProtected:
            // The single retry has been used, so a file that is still write-protected is given up.
            if (forced)
                return FileOutcome::Problems;
            if (!m_state.install_all) {
                message = "Destination file " + quoted(dest) + " is Write-Protected...";
                log(message);
                if (skip_dialog(message, offer) != IDOK)
                    return FileOutcome::Skipped;
            }
            forced = true;
            // Setting just the archive attribute drops read-only, without which the retry would
            // meet the same protection.
            FileSetAttr(dest_path, faArchive);
            continue;
        case ResultAction::FileInUse:
            message = "Destination file " + quoted(dest) + " is currently in use by Windows...";
            log(message);
            // The answer is not used, since forcing cannot replace a file in use. The run is not
            // marked failed, unlike in the access and sharing cases below.
            skip_dialog(message, false);
            return FileOutcome::Skipped;
        case ResultAction::AccessViolation:
        case ResultAction::SharingViolation:
        case ResultAction::CannotCreate:
        case ResultAction::CannotDelete:
        case ResultAction::CannotRename: {
            static constexpr std::pair<ResultAction, const char*> kTexts[] = {
                { ResultAction::AccessViolation, "File Access Violation installing " },
                { ResultAction::SharingViolation, "File Sharing Violation installing " },
                { ResultAction::CannotCreate, "Problem creating TEMP file for " },
                { ResultAction::CannotDelete, "Problem deleting destination file for " },
                { ResultAction::CannotRename, "Problem renaming source file " },
            };
            // Classifying again gives the same action, as the function depends on the result bits
            // alone; the table then supplies the text. A rename problem names the source file, the
            // others the destination.
            const ResultAction action = classify_install_result(result);
            for (const auto& [row, text] : kTexts)
                if (row == action)
                    message = text + quoted(action == ResultAction::CannotRename ? source : dest) + "...";
            log(message);
            skip_dialog(message, false);
            fail();
            return FileOutcome::Skipped;
        }
        case ResultAction::OutOfSpace:
            message = "Destination Drive is FULL...Installation aborted...";
            m_state.box(message, MB_OK, MB_ICONHAND);
            log(message);
            // The remaining files would meet the same full disk, so the whole copy ends and not
            // just this file.
            stop();
            return FileOutcome::Problems;
        case ResultAction::OutOfMemory:
            message = "Insufficient Memory to complete the Installation. Quit one or moreapplications and try again...\r\n"
                      "...Installation aborted...";
            log(message);
            m_state.box(message, MB_OK, MB_ICONHAND);
            stop();
            return FileOutcome::Problems;
        case ResultAction::CannotReadSource:
            message = "Problem accessing file " + quoted(source) + " in Source directory...file skipped...";
            log(message);
            // The run counts as failed whichever button is chosen; the box only decides whether
            // the next files are still tried.
            fail();
            if (m_state.box(message, MB_OKCANCEL, MB_ICONEXCLAMATION) == IDCANCEL)
                stop();
            return FileOutcome::Skipped;
        case ResultAction::Problems:
            return FileOutcome::Problems;
        }
        // The version reasons: the SKIP dialog decides.
        log(message);
        if (skip_dialog(message, offer) != IDOK)
            return FileOutcome::Skipped;
        // A version reason that returns in spite of the forced try is not retried again, even
        // after OK.
        if (forced)
            return FileOutcome::Problems;
        forced = true;
    }
}

void Copier::stamp(const std::string& path)
{
    // Zero means the script asked for no stamp, and the file keeps the date it was installed with.
    if (m_run.date_time_stamp == 0)
        return;
    // A failed stamp is shown and logged, but the file still counts as installed and the run is
    // not marked failed.
    if (FileSetDateByName(path, static_cast<LONG>(m_run.date_time_stamp)) != 0) {
        m_state.box("Problem Date/Time stamping file(s)!", MB_OK, MB_ICONEXCLAMATION);
        log("Problem Date/Time stamping file(s)!");
    }
}

void Copier::report(const FileJob& job, FileOutcome outcome)
{
    static constexpr const char* kEndings[] = { " installed correctly...", " was skipped...", " has problems...!" };
    // A refused file may have no destination name, so the name from the script stands in.
    const std::string name = job.dest_name.empty() ? job.entry.name : job.dest_name;
    const std::string line = "Disk " + std::to_string(job.disk) + ": " + text::to_upper(name) + kEndings[static_cast<int>(outcome)];
    if (outcome == FileOutcome::Problems)
        fail();
    log(line);
    m_run.show_status(line);
    // The copy holds up the dialog's message loop, so waiting input is handled here, once per
    // file; copy_disks() tests cancel_requested right after this method returns.
    common::PumpMessages();
    log("");
    // Skipped and failed files count too, so the progress bar measures files dealt with and not
    // files installed.
    ++m_run.files_done;
    InvalidateRect(GetDlgItem(m_run.dialog, ids::OptionsProgress), nullptr, TRUE_);
}

void Copier::copy_disks()
{
    const long disks = number("DiskNum", 1);
    const long files = number("FileNum", 0);
    m_run.file_total = files;
    // Without a disk or a file there is nothing to install, which counts as a failure; finish()
    // still runs and reports it.
    if (disks < 1 || files < 1) {
        fail();
        return;
    }
    // A single-disk package is checked for its disk file only when the script asks for it.
    const bool verify = disks > 1 || number("VerifyDisk#1", 0) != 0;
    long previous_last = 0;
    for (int disk = 1; disk <= disks && !m_stopped; ++disk) {
        // The value for a disk is the number of its last file, counted over the whole package.
        // With 10 for disk 1 and 25 for disk 2, disk 1 gives files 1 to 10 and disk 2 files 11 to
        // 25. A single disk needs no such entry and takes the file count.
        const long last = disks == 1 ? files : number(NumberedKey("Disk", disk), 0);
        if (last < 1) {
            fail();
            return;
        }
        if (verify && !wait_for_disk(disk)) {
            stop();
            return;
        }
        for (long n = previous_last + 1; n <= last && !m_stopped; ++n) {
            const FileJob job = prepare(disk, static_cast<int>(n));
            m_run.show_current(job.entry.name);
            FileOutcome outcome = FileOutcome::Problems;
            if (job.dest_dir.empty()) {
                log("File name " + quoted(job.entry.directory + job.entry.name)
                    + " in INSTALL.INF is no name inside the destination directory...file refused...");
            } else {
                const std::string installed = job.dest_dir + job.dest_name;
                // Written before the file is installed and under its own number, so the entry is
                // there even if the file is then skipped; a refused file gets none.
                WritePrivateProfileString("Temp_Section", NumberedKey("GroupInfo", job.number).c_str(),
                    (installed + job.entry.extra).c_str(), m_state.script_path.c_str());
                log(text::to_lower(installed));
                outcome = install(job);
            }
            report(job, outcome);
            // A cancel takes effect between files: the current one has been completed and reported
            // by now.
            if (m_run.cancel_requested)
                m_stopped = true;
        }
        previous_last = last;
    }
}

// Runs after the result has been recorded, so trouble here is logged or shown but does not turn a
// successful run into a failed one.
void Copier::delete_old_files()
{
    log("Deleting Old Files (if present)...");
    for (const auto& name : read_numbered(m_script, "Clean", "Clean", kNoMoreFiles)) {
        const std::string path = m_state.dest_dir + name;
        // The directory must lie inside the destination; the entry itself is
        // looked at as it is, a link not followed.
        const SplitName parts = split_directory(name);
        // The directory part and the last name are judged separately: for "old\x.dll" the
        // directory "old" must lie inside the destination, and "x.dll" must be a plain name.
        const auto dir = path_inside(m_state.dest_dir, parts.directory);
        if (!dir || !is_plain_name(parts.name)) {
            log("   Not deleted (not inside the destination directory): " + path);
            continue;
        }
        const std::string target = with_backslash(*dir) + parts.name;
        const auto linux_path = kernel::dos_to_linux(target);
        struct stat st {};
        if (!linux_path || ::lstat(linux_path->c_str(), &st) != 0)
            continue; // not present
        // lstat describes a link itself, so links are refused here along with directories and only
        // regular files go on.
        if (!S_ISREG(st.st_mode)) {
            log("   Not deleted (not a regular file): " + path);
            continue;
        }
        // Clears the attributes first, because a read-only file would refuse deletion.
        FileSetAttr(target, 0);
        if (DeleteFile(target.c_str())) {
            log("   Deleted: " + path);
        } else {
            log("   Problem deleting: " + path);
            m_state.box("Problem deleting old file: " + quoted(path), MB_OK, MB_ICONASTERISK);
        }
    }
    log("");
}

// Title and status line have different sources: the title follows cancel_requested, the status
// line and the recorded version follow `failure`. Both flags must therefore be final before this
// is called.
void Copier::finish()
{
    const ProductSettings product(m_state);
    const ProfileScript& script = m_script;
    const std::string field = read_text(script, "Install", "VersionField", kDefaultVersionField);
    const bool no_version = read_number(script, "Install", "NoVersion", 0) != 0;
    m_run.show_current(m_state.log.on() ? "Check the Install Log File for details..." : "Check your drive for changes...");
    m_run.phase = DialogPhase::Finished;
    SetDlgItemText(m_run.dialog, ids::OptionsExit, "E&xit");
    SetWindowText(m_run.dialog, m_run.cancel_requested ? "Installation Cancelled by User!" : "Installation Complete!");
    if (m_state.failure) {
        MessageBeep(MB_ICONEXCLAMATION);
        m_run.show_status("Installation Unsuccessful!");
        // With NoVersion set, neither "ERROR" nor the version is written to the product's
        // settings.
        if (!no_version)
            product.write(field, kVersionKey, "ERROR");
        log("Installation Unsuccessful!");
    } else {
        MessageBeep(MB_ICONASTERISK);
        m_run.show_status("Installation was Successful!");
        if (!no_version)
            product.write(field, kVersionKey, read_text(script, "Install", "Version", "ERROR"));
        log("Installation Successful!");
        m_state.success = true;
    }
    log("");
    // Old files go only after a complete, successful copy, so a broken run does not also lose
    // files of the earlier installation.
    if (!m_run.cancel_requested && !m_state.failure)
        delete_old_files();
    SetFocus(GetDlgItem(m_run.dialog, ids::OptionsExit));
}

} // namespace

ResultAction classify_install_result(DWORD result)
{
    if (result == 0)
        return ResultAction::Installed;
    // The first matching row wins, so the order is the rule. A result with VIF_WRITEPROT and
    // VIF_SRCOLD is handled as write-protected. The row of plain problems stands before the
    // version reasons, so a result that also holds one of its bits does not lead to a forced
    // retry.
    static constexpr std::pair<DWORD, ResultAction> kOrder[] = {
        { VIF_OUTOFSPACE, ResultAction::OutOfSpace },
        { VIF_OUTOFMEMORY, ResultAction::OutOfMemory },
        { VIF_CANNOTREADSRC, ResultAction::CannotReadSource },
        { VIF_FILEINUSE, ResultAction::FileInUse },
        { VIF_WRITEPROT, ResultAction::WriteProtected },
        { VIF_ACCESSVIOLATION, ResultAction::AccessViolation },
        { VIF_SHARINGVIOLATION, ResultAction::SharingViolation },
        { VIF_CANNOTCREATE, ResultAction::CannotCreate },
        { VIF_CANNOTDELETE, ResultAction::CannotDelete },
        { VIF_CANNOTRENAME, ResultAction::CannotRename },
        { VIF_CANNOTDELETECUR | VIF_CANNOTREADDST | VIF_BUFFTOOSMALL, ResultAction::Problems },
        { VIF_SRCOLD, ResultAction::SourceOld },
        { VIF_DIFFLANG, ResultAction::DifferentLanguage },
        { VIF_DIFFCODEPG, ResultAction::DifferentCodePage },
        { VIF_DIFFTYPE, ResultAction::RetryForced },
    };
    for (const auto& [bits, action] : kOrder)
        if (result & bits)
            return action;
    // Reached when no row matched. VIF_MISMATCH, alone or with VIF_TEMPFILE, gives the forced
    // retry; VIF_TEMPFILE alone or any unknown bit falls through to Problems.
    constexpr DWORD kKnown = VIF_TEMPFILE | VIF_MISMATCH;
    if ((result & ~kKnown) == 0 && (result & VIF_MISMATCH))
        return ResultAction::RetryForced;
    return ResultAction::Problems;
}

// The check boxes are read here, when the copy starts. A failed sub-directory does not prevent the
// copy, but it does rule out the group step.
void InstallFiles(OptionsRun& run)
{
    InstallerState& state = run.state;
    run.phase = DialogPhase::Working;
    Copier copier(run);
    if (IsDlgButtonChecked(run.dialog, ids::OptionsSubdirectories) == BST_CHECKED)
        copier.make_subdirectories();
    run.create_group = IsDlgButtonChecked(run.dialog, ids::OptionsGroup) == BST_CHECKED;

    // An upgrade that also forces the settings update is announced as an installation.
    const std::string heading = state.upgrade && run.force_ini_update == 0 ? "Upgrading Files..." : "Installing New Files...";
    state.log.write_lines({ "", heading, "" });
    run.show_status(heading);
    copier.copy_disks();

    // The group step comes before finish(), so a failure it has recorded by the time it returns
    // still counts in the closing result.
    if (!state.failure && !run.cancel_requested && !state.dde_unavailable && run.create_group && state.steps.group) {
        run.show_current("Group File");
        run.show_status("Creating Program Manager Group File...");
        state.steps.group(state, run.dialog);
    }
    copier.finish();
}

} // namespace install
