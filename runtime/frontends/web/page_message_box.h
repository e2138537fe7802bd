// The browser's message boxes: an HTML dialog over the page; the asking thread waits for the
// answer (the page's own thread cannot, and writes the box to the console alone).
#pragma once

#include "runtime/core/message_box.h"

namespace gh::platform {

message_box_backend& page_message_box();

} // namespace gh::platform
