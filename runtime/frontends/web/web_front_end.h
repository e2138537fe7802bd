// The browser front-end (the web build's only one).
#pragma once
#include <memory>

#include "runtime/frontends/front_end.h"

namespace gh {

std::unique_ptr<front_end> make_web_front_end();

} // namespace gh
