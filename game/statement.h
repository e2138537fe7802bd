// How the game's code is cut into statements. A statement ends by releasing the temporaries
// it made back to its routine's mark and then, if another thread or an error raised an event,
// running the statement check. A truth value that decides a branch is computed before the
// release and carried through it, since the strings it was computed from are gone after.
#pragma once
#include <cstdint>
#include <string_view>

#include "runtime/strings/text_string.h"

namespace gh {

// Ends one statement: release to mark, then statement_check(line) when an event is pending.
// Returns value unchanged.
int32_t statement_end(int32_t mark, int32_t line, int32_t value = 0);

// A routine's statements. The mark is the temporary-string count when the routine began;
// a statement's number is its line in the game's source, which the error box shows.
class statements {
  public:
    statements() : mark_(temp_mark()) {}

    // The caller's line comes from the compiler's builtin, as std::source_location would give
    // it; not every standard library this is built with has std::source_location yet.
    int32_t end(int32_t value = 0, int line = __builtin_LINE()) const {
        return statement_end(mark_, static_cast<int32_t>(line), value);
    }
    // Ends a statement whose result decides a branch.
    bool test(bool condition, int line = __builtin_LINE()) const {
        return end(condition ? -1 : 0, line) != 0;
    }

  private:
    int32_t mark_;
};

// A literal of the game's text: a read-only temporary over the bytes, no copy.
inline text_string* literal(std::string_view text) {
    return new_string_from_literal(text.data(), static_cast<int32_t>(text.size()));
}

// A text printed as a line of its own: the text at the cursor, then the end of the line.
void print_line(text_string* text);
inline void print_line(std::string_view text) {
    print_line(literal(text));
}

} // namespace gh
