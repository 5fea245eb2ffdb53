// The network the sharing service uses by default.
#pragma once

#include "sharing/sharing.hpp"

#include <memory>

namespace vellumo::sharing {

std::shared_ptr<Network> make_network();

}  // namespace vellumo::sharing
