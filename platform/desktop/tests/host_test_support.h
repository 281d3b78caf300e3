/*
 * Gives the host tests temporary directories with a common name prefix, a reader for the lines of
 * a file, and a polling wait for what other processes or threads bring about.
 */
#pragma once

#include <test_support/files.h>
#include <test_support/temp_dir.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace host_testing {

class TempDir : public test_support::TempDir {
public:
    TempDir()
        : test_support::TempDir("velmora-host-")
    {
    }
};

using test_support::read_lines;

// The condition is tried at least once, even with a timeout of 0, and then about every 10 ms;
// false means the deadline passed first.
template <class Pred>
bool eventually(Pred done, int timeout_ms = 5000)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

} // namespace host_testing
