// The page's place in the window's Alt+Enter cycle (present_rules): the program keeps the
// setting and the page only shows the one it is told, so that the cycle is the window's list.
// Browser main thread only.
#pragma once

namespace gh {

// The first setting of the cycle (in the page, not full screen), told to the page.
void reset_page_scaling();

// Alt+Enter, or the page's button: the next setting of the cycle, told to the page. Runs inside
// the page's key or click handler, where the page may enter full screen.
void cycle_page_scaling();

} // namespace gh
