/*
 * Copies the bound framebuffer into CPU memory as a top-down, fully opaque RGBA picture and
 * encodes such pixels as a PNG file. ReadFrame needs a current GL context and returns an empty
 * vector for a size without pixels, which WritePng then reports as having no frame to save. The
 * body of stb_image_write is compiled here too, so no other source file may define its
 * implementation macro.
 */
#include "engine/render/gl/Screenshot.h"

#include <GLES3/gl3.h>

#include <cerrno>
#include <cstring>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace cw {

std::vector<uint8_t> Screenshot::ReadFrame(int width, int height) {
    if (width <= 0 || height <= 0) return {};
    const size_t row = static_cast<size_t>(width) * 4;
    std::vector<uint8_t> gl(row * static_cast<size_t>(height));
    // Rows must arrive tightly packed: under an alignment of 8, a 3-pixel row of 12 bytes would be
    // padded to 16 and overrun the buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, gl.data());
    // GL's first row is the bottom one; pictures start at the top.
    std::vector<uint8_t> out(gl.size());
    for (int y = 0; y < height; ++y) {
        std::memcpy(&out[static_cast<size_t>(y) * row], &gl[static_cast<size_t>(height - 1 - y) * row], row);
    }
    for (size_t i = 3; i < out.size(); i += 4) out[i] = 255;  // the frame is opaque whatever alpha was written
    return out;
}

bool Screenshot::WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba,
                          std::string* error) {
    if (width <= 0 || height <= 0 || rgba.size() < static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
        if (error) *error = "screenshot \"" + path + "\": no frame to save";
        return false;
    }
    // Cleared so that the message cannot quote a reason left over from an earlier call.
    errno = 0;
    if (!stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4)) {
        if (error) {
            *error = "cannot write screenshot \"" + path + "\"" + (errno ? std::string(": ") + std::strerror(errno) : std::string());
        }
        return false;
    }
    return true;
}

}  // namespace cw
