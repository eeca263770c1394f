// Writing the renderer's last frame to a PNG file (--screenshot).
#pragma once

#include <string>

#include "platform/services/result.h"

namespace ink {

class Graphics;

// Fails, saying so, when the file cannot be written.
Result<void> WriteScreenshot(const Graphics& graphics, const std::string& file);

}  // namespace ink
