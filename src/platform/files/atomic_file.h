#pragma once

#include <filesystem>
#include <string_view>

namespace platform {

// Replaces the file at `target` with `bytes` so that a reader sees either the old content
// or the new, never a part: the bytes go to a new file in the same folder, which is synced
// and then renamed over the target. The target keeps its permission bits (a new file gets
// 0644). On failure the old file is left as it was, no temporary file stays behind, and
// FileAccessError names the game path, the real path and the reason.
void writeFileAtomically(const std::filesystem::path& target, std::string_view bytes,
                         std::string_view gamePathForMessages);

} // namespace platform
