// For window-test fixtures' TearDown: a failed test leaves its last capture behind for a look,
// as <temp>/gravenhold-<test name>.ppm, named on stderr.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <string>

#include "tests/support/x11_window_harness.h"

namespace gh::testing {

inline void keep_capture_of_failed_test(const x11_window_harness& harness) {
    if (!::testing::Test::HasFailure() || harness.last_capture().pixels.empty()) return;
    const std::string path =
        (std::filesystem::temp_directory_path() /
         (std::string("gravenhold-") +
          ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".ppm"))
            .string();
    if (save_ppm(harness.last_capture(), path)) std::cerr << "last capture: " << path << "\n";
}

} // namespace gh::testing
