// Writing the renderer's last frame to a PNG file (--screenshot).
#pragma once

#include <string>

namespace ink {

class Graphics;

// False, with the reason in `error`, when the file cannot be written.
bool WriteScreenshot(const Graphics& graphics, const std::string& file, std::string& error);

}  // namespace ink
