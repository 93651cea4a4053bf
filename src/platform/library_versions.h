#pragma once

#include <string>
#include <utility>
#include <vector>

namespace platform {

// The libraries the player runs on, as (name, version) in the versions loaded now.
std::vector<std::pair<std::string, std::string>> libraryVersions();

} // namespace platform
