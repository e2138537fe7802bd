// What `gravenhold --help` and `gravenhold --version` print.
#pragma once
#include <string>

namespace gh {

// "Gravenhold 1.0.0", then the copyright and licence lines, as GNU programs print them.
std::string version_line();
// The synopsis alone, which a mistyped option is answered with.
std::string usage_line();
// A short usage: what the game is and its options.
std::string usage_text();

} // namespace gh
