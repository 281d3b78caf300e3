// The shared temporary directory and file helpers under the kernel tests' names.
#pragma once

#include <test_support/files.h>
#include <test_support/temp_dir.h>

namespace kernel_test {

class TempDir : public test_support::TempDir {
public:
    TempDir()
        : test_support::TempDir("win_kernel_")
    {
    }
};

using test_support::read_file;
using test_support::write_file;

} // namespace kernel_test
