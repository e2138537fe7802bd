/*
 * Reads a page's cells as code page 437 rows, finds which rows are new to a reader, and turns a
 * countdown row into words. page_rows calls page_row once for each y. new_lines walks the current
 * rows from the top and skips rows that are blank, unchanged or left out. countdown_in_words
 * parses one trimmed row of the form minutes, colon, seconds, with optional tenths.
 */
#include "runtime/frames/page_text.h"

namespace gh {

namespace {

// The blank characters of code page 437: the space and the no-break space (0 is a blank too,
// but page_rows makes it a space).
constexpr const char* blanks = " \xFF";

bool is_blank(const std::string& row) {
    return row.find_first_not_of(blanks) == std::string::npos;
}

bool is_digits(std::string_view s) {
    if (s.empty()) return false;
    for (const char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

std::string_view trimmed(std::string_view s) {
    const std::size_t first = s.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

std::string counted(long n, const char* unit) {
    return std::to_string(n) + " " + unit + (n == 1 ? "" : "s");
}

} // namespace

std::string page_row(const page_picture& page, int32_t y) {
    std::string row;
    row.reserve(static_cast<std::size_t>(page.width));
    for (int32_t x = 0; x < page.width; ++x) {
        // Each cell takes two bytes and the character is the first, so cell (x, y) starts at byte
        // (y * width + x) * 2; e.g. width 80, x 3, y 2 gives byte 326.
        const uint8_t c = page.cells[(static_cast<std::size_t>(y) * page.width + x) * 2];
        row += static_cast<char>(c == 0 ? ' ' : c);
    }
    // In an all-blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole row
    // is erased and the row comes back empty.
    row.erase(row.find_last_not_of(blanks) + 1);
    return row;
}

std::vector<std::string> page_rows(const page_picture& page) {
    std::vector<std::string> rows;
    rows.reserve(static_cast<std::size_t>(page.height));
    for (int32_t y = 0; y < page.height; ++y)
        rows.push_back(page_row(page, y));
    return rows;
}

std::vector<std::string> new_lines(const std::vector<std::string>& seen,
                                   const std::vector<std::string>& now,
                                   const std::vector<bool>& left_out) {
    static const std::string blank;
    std::vector<std::string> lines;
    bool paragraph_ended = false; // a blank row since the last line given
    for (std::size_t r = 0; r < now.size(); ++r) {
        if (is_blank(now[r])) {
            paragraph_ended = true;
            continue;
        }
        const std::string& before = r < seen.size() ? seen[r] : blank;
        const bool skipped = r < left_out.size() && left_out[r];
        if (skipped || now[r] == before) continue;
        // The empty line goes only between two given rows, never before the first; e.g. rows A,
        // blank, B, all new, give A, "", B, while a blank row above A alone adds nothing.
        if (paragraph_ended && !lines.empty()) lines.emplace_back();
        paragraph_ended = false;
        lines.push_back(now[r]);
    }
    return lines;
}

std::optional<std::string> countdown_in_words(std::string_view row) {
    const std::string_view time = trimmed(row);
    const std::size_t colon = time.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    const std::string_view minutes = time.substr(0, colon);
    std::string_view seconds = time.substr(colon + 1);
    if (const std::size_t point = seconds.find('.'); point != std::string_view::npos) {
        // The tenths must be at least one digit, so "9:41." is refused because is_digits rejects
        // an empty string.
        if (!is_digits(seconds.substr(point + 1))) return std::nullopt;
        seconds = seconds.substr(0, point);
    }
    if (minutes.size() > 3 || seconds.size() > 2 || !is_digits(minutes) || !is_digits(seconds))
        return std::nullopt;
    const long m = std::stol(std::string(minutes));
    const long s = std::stol(std::string(seconds)); // the tenths dropped, as a countdown does
    if (s >= 60) return std::nullopt;
    // E.g. "  9:41.3" trims to "9:41.3", loses ".3" and gives "9 minutes 41 seconds"; "0:00.7"
    // gives "less than a second"; "1:00" gives "1 minute".
    if (m == 0 && s == 0) return "less than a second";
    if (m == 0) return counted(s, "second");
    if (s == 0) return counted(m, "minute");
    return counted(m, "minute") + " " + counted(s, "second");
}

} // namespace gh
