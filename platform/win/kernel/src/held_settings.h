// The settings writes a job holds until its end (win/profile.h
// SettingsJobScope), kept once a desktop so that every reader sees them.
#pragma once

#include <win/profile.h>
#include <win/profile_text.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace kernel::detail {

// A job's identity: the held edits are tagged with it.
class SettingsJob {};

// The job of the current task (its outermost SettingsJobScope), or nullptr.
SettingsJob* current_job();

// Rewrites `file` now with `edits` applied (win/profile.h update_profile
// outside a job).
bool write_profile_now(const std::filesystem::path& file, const std::vector<ProfileEdit>& edits);

class HeldSettings {
public:
    // Holds `edits` of `file` for `job`, over the text `disk` the file has
    // now; another job's edits of the file are written first. False when
    // an edit is refused.
    bool hold(const SettingsJob& job, const std::filesystem::path& file, const std::vector<ProfileEdit>& edits,
        const std::shared_ptr<const ProfileText>& disk);

    // What a reader sees of `file`, whose text on disk is `disk`.
    std::shared_ptr<const ProfileText> view(const std::filesystem::path& file, std::shared_ptr<const ProfileText> disk);

    // Writes what any job holds of `file`, before a write from outside
    // the job. False when it could not be written.
    bool release(const std::filesystem::path& file);

    // Writes what `job` holds; the files that could not be written.
    std::vector<std::filesystem::path> finish(const SettingsJob& job);

private:
    struct Held {
        const SettingsJob* job { nullptr };
        std::vector<ProfileEdit> edits;
        std::shared_ptr<const ProfileText> base; // the disk text `view` was made from
        std::shared_ptr<const ProfileText> view;
    };

    // Writes what `held` holds of `file` now; a failure is kept for its
    // job's finish.
    bool write_for_job(const std::string& file, const Held& held);
    // The held text over the disk text `disk`.
    static const std::shared_ptr<const ProfileText>& seen(Held& held, const std::shared_ptr<const ProfileText>& disk);
    // The key of `file` in m_files, or m_files.end().
    std::map<std::string, Held>::iterator find(const std::filesystem::path& file);

    std::mutex m_mutex;
    std::atomic<bool> m_any { false };
    std::map<std::string, Held> m_files;
    std::map<const SettingsJob*, std::vector<std::filesystem::path>> m_unwritten;
};

HeldSettings& held_settings();

} // namespace kernel::detail
