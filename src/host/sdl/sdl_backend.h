#pragma once
#include <memory>

#include "host/host.h"

namespace host {
// A backend with a real window, or null when no display can be opened.
std::unique_ptr<Backend> make_sdl_backend();
}  // namespace host
