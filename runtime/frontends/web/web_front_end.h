// The browser front-end (the web build's only one).
#pragma once
#include <memory>
#include <string_view>

#include "runtime/frontends/front_end.h"
#include "runtime/input/key_sink.h"

namespace gh {

std::unique_ptr<front_end> make_web_front_end();

// A key of the page (KeyboardEvent.code and .key) going down or up, as every key reaches the
// program. Browser main thread.
void page_key_event(std::string_view code, std::string_view key, key_modifiers held, bool down);

} // namespace gh
