// A screen row without its trailing blanks, for comparing rows with the text printed on them.
#pragma once
#include <string>

namespace gh::testing {

inline std::string trimmed(std::string text) {
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

} // namespace gh::testing
