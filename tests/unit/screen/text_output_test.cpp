// Printing, wrapping, scrolling, control characters, clearing, colours and the cursor.
#include <mutex>
#include <string>
#include <vector>

#include "runtime/platform/clock.h"
#include "tests/unit/screen/screen_fixture.h"

namespace gh::testing {
namespace {

using text_output_test = screen_test;

std::string blanks(std::size_t n) {
    return std::string(n, ' ');
}

// Row and column are 1-based; pending_wrap is 0 normally and 1 when output filled the last column
// and the move to the next row is held back.
struct cursor_state {
    int32_t row, column, pending_wrap;
    bool operator==(const cursor_state&) const = default;
};

std::ostream& operator<<(std::ostream& out, const cursor_state& c) {
    return out << "(" << c.row << ", " << c.column << ", wrap " << c.pending_wrap << ")";
}

// Reads the stored fields rather than cursor_row and cursor_column, so a deferred wrap shows as
// column 80 with pending_wrap 1 instead of as the next row.
cursor_state cursor() {
    const image_record* r = destination_image();
    return {r->cursor_row, r->cursor_column, r->pending_wrap};
}

// print_string moves to the next row first when the bytes would not fit. From column 75, ten bytes
// need columns 75 to 84, so they start on row 2 and the cursor ends at column 11. From column 71
// they end exactly at 80 with the wrap deferred. print_text writes six bytes on row 1 and four on
// row 2.
TEST_F(text_output_test, printing_and_wrapping) {
    enum how { text_only, text_eol, string_call };
    struct row {
        const char* name;
        int32_t start_row, start_column;
        std::string bytes;
        how call;
        cursor_state expected;
        // The cell that must hold the first byte afterwards; for a moved string this is the start
        // of the next row.
        int32_t text_row, text_column; // where the first byte of bytes must be found
    };
    const std::string ten = "0123456789";
    const std::string eighty = std::string(40, 'a') + std::string(40, 'b');
    // Tab stops lie every 8 columns from column 1, so 1 and 8 go to 9 and 9 goes to 17. From 77
    // the stop at 81 is past the edge, so the cursor waits at 80 with the wrap deferred.
    const std::vector<row> table = {
        {"string at 75 moves first", 1, 75, ten, string_call, {2, 11, 0}, 2, 1},
        {"string at 71 fits", 1, 71, ten, string_call, {1, 80, 1}, 1, 71},
        {"string at column 1 never moves", 1, 1, eighty + "c", string_call, {2, 2, 0}, 1, 1},
        {"text at 75 wraps inside", 1, 75, ten, text_only, {2, 5, 0}, 1, 75},
        {"80 without line end defers", 1, 1, eighty, text_only, {1, 80, 1}, 1, 1},
        {"80 with line end moves once", 1, 1, eighty, text_eol, {2, 1, 0}, 1, 1},
        {"79 with line end", 1, 1, eighty.substr(1), text_eol, {2, 1, 0}, 1, 1},
        {"empty with line end", 5, 9, "", text_eol, {6, 1, 0}, 5, 9},
        {"tab from column 1", 1, 1, "\t", text_only, {1, 9, 0}, 1, 1},
        {"tab from column 8", 1, 8, "\t", text_only, {1, 9, 0}, 1, 8},
        {"tab from column 9", 1, 9, "\t", text_only, {1, 17, 0}, 1, 9},
        {"tab on the last stop defers", 1, 77, "\t", text_only, {1, 80, 1}, 1, 77},
        {"byte 8 is a glyph", 1, 5, "\b", text_only, {1, 6, 0}, 1, 5},
        {"line feed and return both end a line", 1, 1, "ab\r\ncd", text_only, {3, 3, 0}, 1, 1},
        {"line end on row 25 scrolls to 24", 25, 1, "x", text_eol, {24, 1, 0}, 25, 1},
    };
    // gtest ran SetUp before the body; calling it again here gives each row a fresh screen.
    for (const row& r : table) {
        SCOPED_TRACE(r.name);
        SetUp();
        place(r.start_row, r.start_column);
        literal_text text(r.bytes);
        if (r.call == string_call)
            print_string(text);
        else
            print_text(text, r.call == text_eol);
        EXPECT_EQ(cursor(), r.expected);
        EXPECT_EQ(pending_error(), 0u);
        // A tab leaves a blank where it started, so the expected character for byte 9 is a space.
        if (!r.bytes.empty()) {
            const uint8_t first = static_cast<uint8_t>(r.bytes[0]);
            EXPECT_EQ(cell_character(r.text_row, r.text_column), first == 9 ? ' ' : first);
        }
    }
}

// From column 75 the first six bytes fill columns 75 to 80 and the other four start row 2, leaving
// the cursor at row 2, column 5.
TEST_F(text_output_test, wrapped_text_continues_on_the_next_row) {
    place(1, 75);
    print("0123456789");
    EXPECT_EQ(screen_row(1).substr(74), "012345");
    EXPECT_EQ(screen_row(2).substr(0, 5), "6789 ");
    // "ab" lands at columns 5 and 6 of row 2. The return ends that row and the line feed ends row
    // 3, so "cd" goes to row 4 and row 3 stays blank.
    print("ab\r\ncd");
    EXPECT_EQ(screen_row(2).substr(0, 7), "6789ab ");
    EXPECT_EQ(screen_row(4).substr(0, 3), "cd ");
    EXPECT_EQ(screen_row(3), blanks(80));
}

TEST_F(text_output_test, deferred_wrap) {
    const std::string eighty(80, '=');
    print(eighty);
    ASSERT_EQ(cursor(), (cursor_state{1, 80, 1}));
    // The reports give the place of the next character.
    EXPECT_EQ(cursor_row(), 2);
    EXPECT_EQ(cursor_column(), 1);
    // Empty output without a line end keeps the wrap deferred.
    print("");
    EXPECT_EQ(cursor(), (cursor_state{1, 80, 1}));
    // A line end moves exactly one row.
    print_newline();
    EXPECT_EQ(cursor(), (cursor_state{2, 1, 0}));
    EXPECT_EQ(screen_row(2), blanks(80));

    // The next text starts on the next row.
    print(eighty);
    print("x");
    EXPECT_EQ(cursor(), (cursor_state{3, 2, 0}));
    EXPECT_EQ(screen_row(3).substr(0, 2), "x ");
    EXPECT_EQ(screen_row(2), eighty);

    // On the last window row the reports stay on it (the next output scrolls).
    place(24, 1);
    print(eighty);
    EXPECT_EQ(cursor_row(), 24);
    EXPECT_EQ(cursor_column(), 1);
    // ensure_fits leaves a deferred wrap alone.
    literal_text ten("0123456789");
    ensure_fits(ten);
    EXPECT_EQ(cursor(), (cursor_state{24, 80, 1}));
}

TEST_F(text_output_test, scrolling_moves_window_rows_only) {
    std::vector<std::string> before;
    for (int32_t row = 1; row <= 25; ++row) {
        place(row, 1);
        print("row " + std::to_string(row));
    }
    // Foreground 7 and background 4 make attribute 0x47, with the background in the high nibble;
    // text written before this call keeps the start-up attribute 0x07.
    set_colors(7, 4, 0, 2);
    before = screen_lines();
    place(24, 10);
    print_newline();
    EXPECT_EQ(cursor(), (cursor_state{24, 1, 0}));
    // One scroll moves rows 2 to 24 up to rows 1 to 23, blanks row 24 and leaves row 25 untouched.
    std::vector<std::string> expected(before.begin() + 1, before.begin() + 24);
    expected.push_back(blanks(80));
    expected.push_back(before[24]);
    EXPECT_EQ(screen_lines(), expected);
    for (int32_t column = 1; column <= 80; ++column)
        ASSERT_EQ(cell_attribute(24, column), 0x47); // the new row in the current colours
    EXPECT_EQ(cell_attribute(25, 1), 0x07);

    // A line end from row 25 scrolls the window too and leaves row 25 as it is.
    place(25, 5);
    new_line();
    EXPECT_EQ(cursor(), (cursor_state{24, 1, 0}));
    EXPECT_EQ(screen_row(25), before[24]);
    // This is the second scroll, so the text that was on row 24 before either scroll is now on row
    // 22.
    EXPECT_EQ(screen_row(22), before[23]);
}

TEST_F(text_output_test, cursor_control_bytes_at_the_window_edges) {
    struct row {
        int32_t row, column;
        char byte;
        int32_t to_row, to_column;
    };
    const row table[] = {
        // 28 right: wraps to the next row inside the window, stops at the edge below it.
        {1, 80, 28, 2, 1},
        {5, 10, 28, 5, 11},
        {24, 80, 28, 24, 80},
        {24, 5, 28, 24, 6},
        {25, 80, 28, 25, 80},
        // 29 left: back to the previous row, but not above the window or off row 25.
        {1, 1, 29, 1, 1},
        {2, 1, 29, 1, 80},
        {24, 1, 29, 23, 80},
        {25, 1, 29, 25, 1},
        {25, 5, 29, 25, 4},
        // 30 up and 31 down stay inside the window.
        {1, 5, 30, 1, 5},
        {2, 5, 30, 1, 5},
        {24, 5, 30, 23, 5},
        {25, 5, 30, 25, 5},
        {23, 5, 31, 24, 5},
        {24, 5, 31, 24, 5},
        {25, 5, 31, 25, 5},
        // 11 home to the window top.
        {20, 30, 11, 1, 1},
        {25, 30, 11, 1, 1},
    };
    // There is no SetUp per row because these bytes only move the cursor; the screen check after
    // the loop covers every row at once.
    for (const row& r : table) {
        SCOPED_TRACE(::testing::Message()
                     << "byte " << int(r.byte) << " at " << r.row << "," << r.column);
        place(r.row, r.column);
        print(std::string(1, r.byte));
        EXPECT_EQ(cursor(), (cursor_state{r.to_row, r.to_column, 0}));
    }
    // They move the cursor and write nothing.
    EXPECT_EQ(screen_lines(), std::vector<std::string>(25, blanks(80)));
}

TEST_F(text_output_test, form_feed_clears_the_screen) {
    place(5, 5);
    // The form feed blanks row 5 and homes the cursor, so "after" is written from row 1, column 1
    // and the cursor ends at column 6.
    print("text\fafter");
    EXPECT_EQ(screen_row(5), blanks(80));
    EXPECT_EQ(screen_row(1).substr(0, 6), "after ");
    EXPECT_EQ(cursor(), (cursor_state{1, 6, 0}));
}

// Counts sleeps instead of sleeping; time moves only when the runtime sleeps.
class counting_clock final : public platform::clock_source {
  public:
    int64_t elapsed_ms() override { return now; }
    // Zero and negative requests are recorded but do not move the time.
    void sleep_ms(int64_t ms) override {
        if (ms > 0) now += ms;
        sleeps.push_back(ms);
    }
    bool local_ms_since_midnight(uint32_t& ms) override {
        ms = 0;
        return true;
    }
    int64_t now = 1000;
    std::vector<int64_t> sleeps;
};

TEST_F(text_output_test, bell_waits_a_quarter_second_in_short_steps) {
    counting_clock clock;
    // The runtime's sleeps now go to this clock, so the test runs without real waiting.
    platform::set_active_clock(&clock);
    place(3, 3);
    print("\a");
    // Removed before the local clock is destroyed at the end of the test.
    platform::set_active_clock(nullptr);
    // 1250 is the starting 1000 plus the 250 ms of the bell.
    EXPECT_EQ(clock.now, 1250);
    for (int64_t ms : clock.sleeps)
        EXPECT_LE(ms, 9);
    EXPECT_EQ(cursor(), (cursor_state{3, 3, 0}));
    EXPECT_EQ(screen_lines(), std::vector<std::string>(25, blanks(80)));
}

TEST_F(text_output_test, clear_screen_after_set_colors) {
    for (int32_t row = 1; row <= 25; ++row) {
        place(row, 1);
        print(std::string(row == 25 ? 79 : 80, 'X'));
    }
    set_colors(2, 0, 0, 3);
    place(10, 10);
    clear_screen();
    EXPECT_EQ(cursor(), (cursor_state{1, 1, 0}));
    EXPECT_EQ(screen_lines(), std::vector<std::string>(25, blanks(80)));
    for (int32_t row = 1; row <= 25; ++row)
        for (int32_t column = 1; column <= 80; ++column)
            ASSERT_EQ(cell_attribute(row, column), 2) << row << "," << column;
}

TEST_F(text_output_test, clear_screen_kinds_and_fill) {
    struct row {
        const char* name;
        int32_t kind;
        uint32_t fill;
        int32_t flags;
        uint32_t error;
        // Kind 0 clears the window and row 25, and kind 2 clears the window alone. Kind 1 clears
        // neither of the checked rows. Kinds 3 and -1 and a fill of 65536 raise error 5 and leave
        // the screen and cursor as they were.
        bool window_cleared, row_25_cleared;
        // Background 1 from set_colors gives 0x92. A fill replaces the background, so fill 4 gives
        // 0xC2, and fill 12 keeps only its low three bits, which are 4 again.
        uint8_t attribute;
    };
    // Foreground 18 is blinking green: attribute bits 7 and 1.
    const row table[] = {
        {"no kind", 0, 0, 0, 0, true, true, 0x92},
        {"whole page", 0, 0, 1, 0, true, true, 0x92},
        {"viewport", 1, 0, 1, 0, false, false, 0},
        {"window only", 2, 0, 1, 0, true, false, 0x92},
        {"fill colour", 0, 4, 2, 0, true, true, 0xC2},
        {"fill uses its low 3 bits", 2, 12, 3, 0, true, false, 0xC2},
        {"kind 3", 3, 0, 1, 5, false, false, 0},
        {"kind -1", -1, 0, 1, 5, false, false, 0},
        {"fill beyond the colour mask", 0, 65536, 2, 5, false, false, 0},
    };
    for (const row& r : table) {
        SCOPED_TRACE(r.name);
        SetUp();
        for (int32_t line = 1; line <= 25; ++line) {
            place(line, 1);
            print("XX");
        }
        set_colors(18, 1, 0, 3);
        place(7, 7);
        clear_screen(r.kind, r.fill, r.flags);
        EXPECT_EQ(pending_error(), r.error);
        const bool cursor_moved = r.error == 0;
        EXPECT_EQ(cursor(), cursor_moved ? (cursor_state{1, 1, 0}) : (cursor_state{7, 7, 0}));
        EXPECT_EQ(screen_row(1).substr(0, 2), r.window_cleared ? "  " : "XX");
        EXPECT_EQ(screen_row(24).substr(0, 2), r.window_cleared ? "  " : "XX");
        EXPECT_EQ(screen_row(25).substr(0, 2), r.row_25_cleared ? "  " : "XX");
        if (r.window_cleared) {
            EXPECT_EQ(cell_attribute(12, 40), r.attribute);
        }
    }
}

TEST_F(text_output_test, set_colors_checks_and_stores) {
    struct row {
        int32_t foreground, background, flags;
        uint32_t error;
        int32_t stored_foreground;
        // Flags 1 give the foreground and 2 the background. Foreground must be 0 to 31 and
        // background 0 to 15, and a background is stored by its low three bits (9 as 1, 15 as 7).
        // On any error neither value is stored, leaving 7 and 0.
        uint32_t stored_background;
    };
    const row table[] = {
        {2, 0, 3, 0, 2, 0},    {31, 7, 3, 0, 31, 7}, {5, 9, 3, 0, 5, 1},  {5, 15, 2, 0, 7, 7},
        {12, 99, 1, 0, 12, 0}, {32, 0, 3, 5, 7, 0},  {5, 16, 3, 5, 7, 0}, {-1, 0, 1, 5, 7, 0},
        {0, -1, 2, 5, 7, 0},   {99, 99, 0, 0, 7, 0}, // nothing given: nothing checked, nothing
                                                     // stored
    };
    for (const row& r : table) {
        SCOPED_TRACE(::testing::Message()
                     << r.foreground << "," << r.background << " flags " << r.flags);
        SetUp();
        // The third argument is 12345 in every row and raises no error, so flags 1 and 2 leave it
        // unchecked.
        set_colors(r.foreground, r.background, 12345, r.flags);
        EXPECT_EQ(pending_error(), r.error);
        EXPECT_EQ(dest()->foreground, r.stored_foreground);
        EXPECT_EQ(dest()->background, r.stored_background);
    }
    // Output uses the colours: background 9 prints as blue.
    SetUp();
    set_colors(14, 9, 0, 3);
    print("c");
    // Background 9 is stored as 1, so foreground 14 prints with attribute 0x1E.
    EXPECT_EQ(cell_attribute(1, 1), 0x1E);
}

TEST_F(text_output_test, locate_cursor_checks) {
    struct row {
        int32_t row, column, visible, start, stop, flags;
        // Flags 1, 2, 4, 8 and 16 give the row, column, visibility, cursor start and cursor stop.
        // The table accepts rows up to 25, columns 1 to 80, visibility 0 or 1, start up to 31 and
        // a stop not below 0.
        uint32_t error;
    };
    const row table[] = {
        {25, 1, 0, 0, 0, 3, 0},
        {24, 80, 0, 0, 0, 3, 0},
        {0, 1, 0, 0, 0, 1, 5},
        {-4, 1, 0, 0, 0, 1, 5},
        {3, 0, 0, 0, 0, 2, 5},
        {3, 81, 0, 0, 0, 2, 5},
        {3, 3, 2, 0, 0, 4, 5},
        {3, 3, -1, 0, 0, 4, 5},
        {3, 3, 0, 32, 0, 8, 5},
        {3, 3, 0, 0, -1, 16, 5},
        {3, 3, 1, 31, 0, 28, 0},
        // A bad column stops a row that would have switched the screen.
        {30, 81, 0, 0, 0, 3, 5},
    };
    for (const row& r : table) {
        SCOPED_TRACE(::testing::Message() << r.row << "," << r.column << " v" << r.visible << " "
                                          << r.start << "-" << r.stop << " flags " << r.flags);
        SetUp();
        place(10, 10);
        locate_cursor(r.row, r.column, r.visible, r.start, r.stop, r.flags);
        EXPECT_EQ(pending_error(), r.error);
        // A refused call changes nothing: cursor, visibility, cursor start and height keep the
        // values they had before it.
        if (r.error) {
            EXPECT_EQ(cursor(), (cursor_state{10, 10, 0}));
            EXPECT_EQ(dest()->cursor_visible, 0);
            EXPECT_EQ(dest()->cursor_start, 4);
            EXPECT_EQ(dest()->height, 25);
        }
    }
}

TEST_F(text_output_test, cursor_shape_and_visibility_go_to_every_page) {
    // 4 | 8 | 16 gives visibility, start and stop together, and all eight pages take them.
    locate_cursor(0, 0, 1, 6, 7, 4 | 8 | 16);
    EXPECT_EQ(pending_error(), 0u);
    for (int32_t p = 0; p < 8; ++p) {
        EXPECT_EQ(page(p)->cursor_visible, 1) << p;
        EXPECT_EQ(page(p)->cursor_start, 6) << p;
        EXPECT_EQ(page(p)->cursor_stop, 7) << p;
    }
    // Only the start given: the stop goes along unchanged.
    locate_cursor(0, 0, 0, 2, 0, 8);
    EXPECT_EQ(page(5)->cursor_start, 2);
    EXPECT_EQ(page(5)->cursor_stop, 7);
    // An image keeps its own.
    const int32_t image = new_image(10, 10, 0, true);
    select_destination(image);
    locate_cursor(0, 0, 0, 1, 1, 4 | 8 | 16);
    EXPECT_EQ(page(0)->cursor_visible, 1);
    EXPECT_EQ(page(0)->cursor_start, 2);
    // The image is found by its negated handle and takes start 1, while page 0 keeps visibility 1
    // and start 2 from the calls before.
    EXPECT_EQ(image_by_record(-image)->cursor_start, 1);
}

TEST_F(text_output_test, locate_cursor_and_the_deferred_wrap) {
    print(std::string(80, '-'));
    locate_cursor(0, 0, 1, 0, 0, 4); // neither row nor column
    // With flag 4 alone the wrap of the 80 dashes stays held, but its value becomes 2.
    EXPECT_EQ(cursor(), (cursor_state{1, 80, 2}));
    locate_cursor(0, 40, 0, 0, 0, 2);
    EXPECT_EQ(cursor(), (cursor_state{1, 40, 0}));
    print(std::string(41, '-'));
    // 41 bytes from column 40 fill it to exactly column 80, deferring the wrap again.
    EXPECT_EQ(cursor(), (cursor_state{1, 80, 1}));
    locate_cursor(5, 0, 0, 0, 0, 1); // a row alone keeps the column
    EXPECT_EQ(cursor(), (cursor_state{5, 80, 0}));
}

TEST_F(text_output_test, row_26_switches_the_start_up_screen_to_80x50_once) {
    set_colors(2, 0, 0, 3);
    clear_screen();
    print("first row");
    place(25, 1);
    print("last row of 25");

    // Row 26 is accepted once on the start-up screen and turns it into an 80 by 50 screen, keeping
    // the colours and the text of the first 25 rows.
    locate_cursor(26, 4, 0, 0, 0, 3);
    EXPECT_EQ(pending_error(), 0u);
    EXPECT_EQ(cursor(), (cursor_state{26, 4, 0}));
    EXPECT_EQ(dest()->height, 50);
    EXPECT_EQ(dest()->font, 8);
    EXPECT_EQ(dest()->window_bottom, 49);
    EXPECT_EQ(dest()->foreground, 2);
    const std::vector<std::string> lines = screen_lines();
    ASSERT_EQ(lines.size(), 50u);
    EXPECT_EQ(lines[0].substr(0, 10), "first row ");
    EXPECT_EQ(lines[24].substr(0, 15), "last row of 25 ");
    EXPECT_EQ(cell_attribute(24, 80), 2); // the cleared rows keep their colour
    EXPECT_EQ(cell_attribute(1, 1), 2);

    // Rows of the new window, and its last row, are ordinary rows now.
    for (int32_t row : {27, 49, 50}) {
        place(row, 1);
        EXPECT_EQ(pending_error(), 0u) << row;
    }
    // Past 50 the row is refused and the screen keeps its 50 rows.
    locate_cursor(51, 1, 0, 0, 0, 1);
    EXPECT_EQ(pending_error(), 5u);
    EXPECT_EQ(dest()->height, 50);
}

TEST_F(text_output_test, the_row_exception_is_used_up_by_the_first_request_for_such_a_row) {
    struct row {
        const char* name;
        int32_t row, column, visible, start, stop, flags;
        uint32_t error;
        bool used_up; // a later request for row 26 is refused
    };
    const row table[] = {
        {"beyond both geometries", 60, 1, 0, 0, 0, 3, 5, true},
        {"row 30 with a bad column", 30, 81, 0, 0, 0, 3, 5, true},
        {"row 30 with a bad visibility", 30, 1, 2, 0, 0, 7, 5, true},
        {"row 30 with a bad cursor start", 30, 0, 0, 32, 0, 1 | 8, 5, true},
        {"row 30 with a bad cursor stop", 30, 0, 0, 0, -1, 1 | 16, 5, true},
        {"row 10 with a bad column", 10, 81, 0, 0, 0, 3, 5, false},
        {"row 0", 0, 1, 0, 0, 0, 3, 5, false},
        {"the last row", 25, 1, 0, 0, 0, 3, 0, false},
        {"no row", 0, 5, 0, 0, 0, 2, 0, false},
    };
    // Any request for a row beyond 25 uses up the single switch, even one refused for its own row
    // or for another argument. Refusals for rows 0 to 25, or a call without a row, leave it.
    for (const row& r : table) {
        SCOPED_TRACE(r.name);
        SetUp();
        place(10, 10);
        locate_cursor(r.row, r.column, r.visible, r.start, r.stop, r.flags);
        EXPECT_EQ(pending_error(), r.error);
        EXPECT_EQ(dest()->height, 25) << "a refused request leaves the screen as it was";
        if (r.error) {
            EXPECT_EQ(cursor(), (cursor_state{10, 10, 0}));
        }
        clear_error();
        locate_cursor(26, 1, 0, 0, 0, 3);
        EXPECT_EQ(pending_error(), r.used_up ? 5u : 0u);
        EXPECT_EQ(dest()->height, r.used_up ? 25 : 50);
        // The page stride changes with the switch, from 4096 to 8000.
        EXPECT_EQ(page_stride(), r.used_up ? 4096 : 8000);
    }
}

TEST_F(text_output_test, row_26_after_a_screen_change_is_an_error) {
    // Setting the mode again, even to the start-up mode, counts as a change, so row 26 is refused.
    set_screen_mode(0, 0, 0, 0);
    locate_cursor(26, 1, 0, 0, 0, 1);
    EXPECT_EQ(pending_error(), 5u);
    EXPECT_EQ(dest()->height, 25);
}

TEST_F(text_output_test, print_zones) {
    struct row {
        int32_t start_column;
        cursor_state expected;
    };
    const row table[] = {
        {1, {1, 15, 0}},  {2, {1, 15, 0}},  {14, {1, 15, 0}}, {15, {1, 29, 0}},
        {43, {1, 57, 0}}, {57, {1, 80, 0}}, {58, {1, 80, 0}}, {80, {1, 80, 1}},
    };
    // Zones start at columns 1, 15, 29, 43 and 57. From 57 on, the table expects column 80 instead
    // of another zone start, and from 80 itself the wrap is deferred.
    for (const row& r : table) {
        SCOPED_TRACE(r.start_column);
        SetUp();
        place(1, r.start_column);
        print_to_next_zone();
        EXPECT_EQ(cursor(), r.expected);
    }
    // With a deferred wrap the zone is the start of the next row.
    SetUp();
    print(std::string(80, '.'));
    print_to_next_zone();
    EXPECT_EQ(cursor(), (cursor_state{2, 1, 0}));
}

// A tab whose stop lies beyond a narrow page's edge must still end.
TEST_F(text_output_test, tab_on_narrow_images_ends) {
    for (int32_t width : {20, 5, 1}) {
        SCOPED_TRACE(width);
        SetUp();
        // Column width is this image's last column, where the tab defers the wrap as it does at
        // column 80 on a page.
        const int32_t image = new_image(width, 4, 0, true);
        select_destination(image);
        place(1, width);
        print("\t", true);
        EXPECT_EQ(cursor(), (cursor_state{2, 1, 0}));
        place(1, width);
        print("\t");
        EXPECT_EQ(cursor(), (cursor_state{1, width, 1}));
        print("\tz");
        EXPECT_EQ(pending_error(), 0u);
    }
}

TEST_F(text_output_test, nothing_happens_while_an_error_is_pending) {
    place(5, 5);
    print("abc");
    const std::vector<std::string> before = screen_lines();
    raise_error(9);
    literal_text long_text(std::string(100, 'y'));
    print_text(long_text, true);
    print_string(long_text);
    ensure_fits(long_text);
    print_newline();
    print_to_next_zone();
    new_line();
    clear_screen();
    set_colors(1, 1, 0, 3);
    locate_cursor(1, 1, 1, 0, 0, 7);
    locate_cursor(30, 1, 0, 0, 0, 1);
    EXPECT_EQ(pending_error(), 9u);
    EXPECT_EQ(screen_lines(), before);
    // The cursor is where "abc" left it from row 5, column 5, the foreground is still 7, and the
    // row-30 request did not switch the screen.
    EXPECT_EQ(cursor(), (cursor_state{5, 8, 0}));
    EXPECT_EQ(dest()->foreground, 7);
    EXPECT_EQ(dest()->cursor_visible, 0);
    EXPECT_TRUE(screen_is_startup_text());
}

} // namespace
} // namespace gh::testing
