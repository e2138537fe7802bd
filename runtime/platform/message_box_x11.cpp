#include <string_view>

#include "runtime/platform/message_box.h"

namespace gh::platform {

// Placeholder until the X11 dialog lands: report that no dialog could be shown.
bool show_x11_message_box(std::string_view, std::string_view, box_buttons, box_answer&) {
    return false;
}

} // namespace gh::platform
