// The main window over a recording engine, in a desktop of the test process,
// with a temporary velmora.ini: the forms it opens are answered by the
// answer script.
#pragma once

#include "desktop_services.h"
#include "recording_engine.h"
#include "velmora_form.h"

#include <desktop/desktop.h>
#include <win/display.h>

#include <gtest/gtest.h>

#include <memory>

namespace velmora::testing {

class MainWindowTest : public ::testing::Test {
protected:
    MainWindowTest()
        : m_task(m_desk, "VELMORA")
        , m_services(m_engine, [this] { return m_window.window(); })
    {
        m_window.AfterConstruction();
        m_window.attach(std::make_unique<MainCore>(m_engine, m_window, m_services, m_temp.file()));
    }
    ~MainWindowTest() override { win::set_answer_script(std::nullopt); }

    MainCore& core() { return *m_window.core(); }

    TempSettings m_temp;
    desktop::Desktop m_desk;
    desktop::AdoptedTask m_task;
    RecordingEngine m_engine;
    TVelmoraWin m_window;
    DesktopServices m_services;
};

} // namespace velmora::testing
