// A freshly loaded engine on a recording platform: windows 100 and 200
// exist, and the directories C:\, C:\WINDOWS\ and C:\VELMORA\.
#pragma once

#include "frame/engine.h"
#include "tests/recording_port.h"

#include <vmengine.h>

#include <gtest/gtest.h>

#include <memory>

namespace vme::testing {

inline constexpr HWND kMainWindow = 100;
inline constexpr HWND kOtherWindow = 200;
// Left out of the windows that SetUp registers, so it serves as a handle that names no window.
inline constexpr HWND kNoWindow = 300;

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto port = std::make_unique<RecordingPort>();
        // The raw pointer is taken before the move, which leaves the local port empty.
        m_port = port.get();
        m_port->windows = { kMainWindow, kOtherWindow };
        m_port->directories = { "C:\\", "C:\\WINDOWS\\", "C:\\VELMORA\\" };
        engine().set_platform(std::move(port));
        // The engine is shared by the tests, so the reload keeps one test's state out of the next.
        engine().reload();
    }

    RecordingPort& port() { return *m_port; }

    static int32_t init(HWND owner = kMainWindow, uint16_t message = 1025, uint16_t minor = 30, uint16_t major = 3,
        const char* ini = "C:\\VELMORA\\velmora.ini")
    {
        return VMEINITDLL(owner, message, minor, major, ini);
    }

    // The init result packs the owner window in the low word and the result code in the high word.
    static uint16_t owner_of(int32_t result) { return static_cast<uint16_t>(result & 0xFFFF); }
    static uint16_t code_of(int32_t result) { return static_cast<uint16_t>((static_cast<uint32_t>(result) >> 16) & 0xFFFF); }

private:
    RecordingPort* m_port { nullptr };
};

} // namespace vme::testing
