// What start-up leaves for the program: the joined command line, the start directory, and the
// working directory moved to the program file's directory.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "runtime/input/keyboard_state.h"
#include "runtime/screen/pages.h"
#include "runtime/startup/runtime_main.h"
#include "runtime/startup/runtime_strings.h"
#include "tests/support/fake_keyboard_state.h"

namespace gh {
namespace {

// Builds the std::string from exactly length bytes, so embedded zero bytes are kept and no
// terminator is needed.
std::string bytes_of(const text_string* s) {
    return std::string(reinterpret_cast<const char*>(s->text), static_cast<size_t>(s->length));
}

std::filesystem::path executable_directory() {
    // Canonical resolves the /proc/self/exe link, so the directory can be compared with
    // current_path after the runtime has moved there.
    return std::filesystem::canonical("/proc/self/exe").parent_path();
}

class startup_test : public ::testing::Test {
  protected:
    void SetUp() override {
        // The fake keyboard is installed before prepare_runtime runs. The working directory is
        // saved and then set to "/", which gives the start directory a known value.
        set_active_keyboard_state(&keyboard);
        before = std::filesystem::current_path();
        std::filesystem::current_path("/");
    }
    void TearDown() override {
        // Restoring the directory matters because prepare_runtime moves it, and later tests in the
        // same process would otherwise start in the program's directory.
        std::filesystem::current_path(before);
        set_active_keyboard_state(nullptr);
    }
    testing::fake_keyboard_state keyboard;
    std::filesystem::path before;
};

TEST_F(startup_test, arguments_are_joined_with_single_blanks) {
    char program[] = "gravenhold", a[] = "a", bc[] = "b c";
    char* with_two[] = {program, a, bc, nullptr};
    // The count includes the program name. Only the arguments after it are joined, and "b c" keeps
    // its inner blank.
    prepare_runtime(3, with_two);
    EXPECT_EQ(bytes_of(command_line()), "a b c");

    char* alone[] = {program, nullptr};
    prepare_runtime(1, alone);
    EXPECT_EQ(command_line()->length, 0);
}

TEST_F(startup_test, working_directory_is_the_program_files_and_start_directory_is_kept) {
    char program[] = "gravenhold";
    char* argv[] = {program, nullptr};
    prepare_runtime(1, argv);
    // The start directory is "/" because SetUp moved there before prepare_runtime ran.
    EXPECT_EQ(bytes_of(start_directory()), "/");
    EXPECT_EQ(std::filesystem::current_path(), executable_directory());
}

TEST_F(startup_test, the_text_screen_is_ready_with_page_zero_selected) {
    char program[] = "gravenhold";
    char* argv[] = {program, nullptr};
    prepare_runtime(1, argv);
    image_record* page = display_image();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page, destination_image());
    EXPECT_EQ(page->width, 80);
    EXPECT_EQ(page->height, 25);
    EXPECT_EQ(page->data[0], 32);
    EXPECT_EQ(page->data[1], 7);
}

} // namespace
} // namespace gh
