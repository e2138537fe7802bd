// Waking the page's drawing: a finished frame asks the browser's main thread for one animation
// frame, so that the page draws only when there is something new (as the window's wake does).
#pragma once

namespace gh {

// Any thread, when a frame is ready: posts one wake to the page, unless one is waiting.
void request_page_draw();

// Browser main thread, before it looks at the frame ring: the next request posts a wake again.
void clear_page_draw_request();

} // namespace gh
