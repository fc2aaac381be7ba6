#pragma once
// Reading the frame back and saving it as PNG (stb_image_write).
#include <cstdint>
#include <string>
#include <vector>

namespace cw {

class Screenshot {
public:
    // The bound framebuffer's pixels, RGBA8, first row at the top of the picture.
    static std::vector<uint8_t> ReadFrame(int width, int height);
    // Writes RGBA8 pixels (first row on top) to a PNG; false and *error naming the file on failure.
    static bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba,
                         std::string* error);
};

}  // namespace cw
