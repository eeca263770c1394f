// A checksum of what a replay's game was built from: every JSON file of the content folder
// (templates, prefabs, materials, clips, layouts) and the baked navmeshes, by relative path
// and bytes. A replay of other content is refused rather than played into a divergence.
#pragma once

#include <cstdint>
#include <string>

#include "platform/services/result.h"

namespace ink {

// `navMeshDir` may be missing (no level baked yet): it then adds nothing.
Result<uint64_t> ContentChecksum(const std::string& contentRoot, const std::string& navMeshDir);

}  // namespace ink
