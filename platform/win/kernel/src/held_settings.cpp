#include "held_settings.h"

#include "kernel_state.h"

#include <system_error>

namespace kernel::detail {

namespace fs = std::filesystem;

namespace {

// The job of a task: its outermost SettingsJobScope's.
struct TaskJob {
    SettingsJob* job { nullptr };
    int depth { 0 };
};

} // namespace

SettingsJob* current_job() { return task_state<TaskJob>().job; }

HeldSettings& held_settings() { return desktop_state<HeldSettings>(); }

const std::shared_ptr<const ProfileText>& HeldSettings::seen(Held& held, const std::shared_ptr<const ProfileText>& disk)
{
    // The file changed beneath the held edits (another process wrote it):
    // they apply to its new text. An edit taken once is never refused
    // later, as a refusal depends on the edit alone.
    if (disk != held.base) {
        ProfileText text = *disk;
        apply_edits(text, held.edits);
        held.base = disk;
        held.view = std::make_shared<const ProfileText>(std::move(text));
    }
    return held.view;
}

std::map<std::string, HeldSettings::Held>::iterator HeldSettings::find(const fs::path& file)
{
    auto found = m_files.find(file.string());
    if (found != m_files.end())
        return found;
    // Held under the name a symbolic link leads to.
    std::error_code ec;
    if (fs::is_symlink(file, ec))
        if (const auto target = fs::canonical(file, ec); !ec)
            return m_files.find(target.string());
    return m_files.end();
}

bool HeldSettings::hold(const SettingsJob& job, const fs::path& file, const std::vector<ProfileEdit>& edits,
    const std::shared_ptr<const ProfileText>& disk)
{
    std::lock_guard lock(m_mutex);
    const auto at = m_files.try_emplace(file.string()).first;
    Held& held = at->second;
    if (held.job && held.job != &job) {
        // Another task's job: its writes come first.
        write_for_job(at->first, held);
        held = Held {};
    }
    const std::shared_ptr<const ProfileText> before = held.job ? seen(held, disk) : disk;
    ProfileText after = *before;
    const bool accepted = apply_edits(after, edits);
    if (!accepted || after.text() == before->text()) {
        // Refused, or nothing changes (a delete of what is not there).
        if (!held.job)
            m_files.erase(at);
        return accepted;
    }
    held.job = &job;
    held.edits.insert(held.edits.end(), edits.begin(), edits.end());
    held.base = disk;
    held.view = std::make_shared<const ProfileText>(std::move(after));
    m_any = true;
    return true;
}

std::shared_ptr<const ProfileText> HeldSettings::view(const fs::path& file, std::shared_ptr<const ProfileText> disk)
{
    if (!m_any)
        return disk;
    std::lock_guard lock(m_mutex);
    const auto found = find(file);
    if (found == m_files.end())
        return disk;
    return seen(found->second, disk);
}

bool HeldSettings::release(const fs::path& file)
{
    if (!m_any)
        return true;
    std::lock_guard lock(m_mutex);
    const auto found = find(file);
    if (found == m_files.end())
        return true;
    const bool written = write_for_job(found->first, found->second);
    m_files.erase(found);
    m_any = !m_files.empty();
    return written;
}

bool HeldSettings::write_for_job(const std::string& file, const Held& held)
{
    if (write_profile_now(file, held.edits))
        return true;
    m_unwritten[held.job].emplace_back(file);
    return false;
}

std::vector<fs::path> HeldSettings::finish(const SettingsJob& job)
{
    std::lock_guard lock(m_mutex);
    for (auto it = m_files.begin(); it != m_files.end();) {
        if (it->second.job != &job) {
            ++it;
            continue;
        }
        write_for_job(it->first, it->second);
        it = m_files.erase(it);
    }
    m_any = !m_files.empty();
    // Also the writes another task's write or job made for this one.
    std::vector<fs::path> failed;
    if (const auto unwritten = m_unwritten.extract(&job))
        failed = std::move(unwritten.mapped());
    return failed;
}

} // namespace kernel::detail

namespace kernel {

SettingsJobScope::SettingsJobScope()
{
    auto& task = detail::task_state<detail::TaskJob>();
    if (task.depth++ > 0) {
        m_inner = true;
        return;
    }
    m_job = std::make_shared<detail::SettingsJob>();
    task.job = m_job.get();
    // An abrupt end writes what the job holds: the writes were taken.
    if (auto* desk = desktop::Desktop::current())
        desk->on_abrupt_end([&held = detail::held_settings(), job = m_job] { held.finish(*job); });
}

SettingsJobScope::~SettingsJobScope()
{
    finish();
    --detail::task_state<detail::TaskJob>().depth;
}

bool SettingsJobScope::finish(std::vector<std::filesystem::path>* failed)
{
    if (m_inner || !m_job)
        return true;
    detail::task_state<detail::TaskJob>().job = nullptr;
    auto not_written = detail::held_settings().finish(*m_job);
    m_job.reset();
    if (failed)
        *failed = not_written;
    return not_written.empty();
}

} // namespace kernel
