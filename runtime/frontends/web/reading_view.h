// The reading view: the game as the new rows of each screen, read at the program's waits by
// the rules of the plain lines, and the player's lines; in the picture, the same rows for a
// screen reader. The page calls it through the exports page_bridge.h lists. Browser main thread
// only.
#pragma once

namespace gh {

// Makes the reading state fresh (start-up): the view off, nothing read.
void reset_reading_view();

} // namespace gh
