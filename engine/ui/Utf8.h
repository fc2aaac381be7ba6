#pragma once
// Decoding of UTF-8 text for layout. Broken sequences become U+FFFD instead of stopping the text.
#include <string_view>
#include <vector>

namespace cw {

std::vector<char32_t> DecodeUtf8(std::string_view text);
// The same into `out` (cleared first), for callers that decode every frame.
void DecodeUtf8(std::string_view text, std::vector<char32_t>& out);

}  // namespace cw
