// Timers on the user layer's SetTimer, each with a hidden window.
#include "registry.h"

#include <vcl/extctrls.h>

namespace vcl {

namespace {

// Gives each timer a hidden window whose WM_TIMER messages reach TTimer::Tick through a
// TimerTarget. Changes to the interval or the enabled state go through Update, which stops the
// timer and starts it afresh.
constexpr UINT kTimerId = 1;

struct TimerTarget : detail::UtilityTarget {
    explicit TimerTarget(TTimer& t)
        : timer(t)
    {
    }
    LRESULT Message(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_TIMER && wParam == kTimerId) {
            timer.Tick();
            return 0;
        }
        if (message == WM_CLOSE)
            return 0;
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
    // A plain reference: the timer must outlive this target, which its destructor ensures by
    // releasing the window.
    TTimer& timer;
};

} // namespace

TTimer::TTimer(TComponent& owner)
    : TComponent(&owner)
{
    Update();
}

TTimer::~TTimer()
{
    if (m_window && IsWindow(m_window))
        KillTimer(m_window, kTimerId);
    detail::release_utility_window(m_window);
}

void TTimer::SetEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    Update();
}

void TTimer::SetInterval(UINT interval)
{
    if (interval == m_interval)
        return;
    m_interval = interval;
    Update();
}

void TTimer::Update()
{
    // If the window could not be made, the next Update tries again.
    if (!m_window)
        m_window = detail::create_utility_window(std::make_unique<TimerTarget>(*this), "TTimer");
    if (!m_window)
        return;
    KillTimer(m_window, kTimerId);
    m_running = false;
    // An interval of 0 leaves the timer stopped even when enabled.
    if (m_enabled && m_interval != 0)
        m_running = SetTimer(m_window, kTimerId, m_interval, nullptr) != 0;
}

void TTimer::Tick()
{
    // A WM_TIMER already queued can arrive after KillTimer; m_running keeps it from firing the
    // event.
    if (m_running && OnTimer)
        OnTimer(*this);
}

} // namespace vcl
