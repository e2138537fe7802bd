// The program's own end: the closing prompt, a key, then the orderly shutdown.
#pragma once

namespace gh {

[[noreturn]] void end_program();

} // namespace gh
