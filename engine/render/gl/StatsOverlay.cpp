/*
 * Smooths frame times into a readable rate and turns the figures into coloured quads for the
 * interface's draw list. AddFrame updates the smoothed values, Text formats them with the render
 * and frame figures, and Build lays that text out over a panel. Until AddFrame has received a
 * positive time, the rate and frame time read zero.
 */
#include "engine/render/gl/StatsOverlay.h"

#include <cstdio>
#include <vector>

#include <stb/stb_easy_font.h>

namespace cw {

void StatsOverlay::AddFrame(double seconds) {
    // Written as a negation so that NaN is rejected along with zero and negative times; one NaN
    // would otherwise stay in the average for good.
    if (!(seconds > 0.0)) return;
    const float ms = static_cast<float>(seconds * 1000.0);
    if (first_) {
        frameMs_ = ms;
        first_ = false;
    } else {
        // With an average of 16 ms, a single 26 ms frame moves it to 17 ms.
        frameMs_ += (ms - frameMs_) * 0.1f;  // smoothed over about ten frames so it can be read
    }
    fps_ = frameMs_ > 0.0f ? 1000.0f / frameMs_ : 0.0f;
}

std::string StatsOverlay::Text(const RenderStats& s, const FrameStats& f) const {
    char buf[384];
    std::snprintf(buf, sizeof buf,
                  "%.1f fps  %.2f ms\ncpu %.2f ms: physics %.2f  logic %.2f  render %.2f\n"
                  "bodies %d  awake %d\ndraw calls %d  triangles %d\nobjects %d  shadow casters %d",
                  static_cast<double>(fps_), static_cast<double>(frameMs_), f.cpuMs, f.physicsMs, f.logicMs, f.renderMs,
                  f.bodies, f.awake, s.drawCalls, s.triangles, s.visibleRenderers, s.shadowCasters);
    return buf;
}

void StatsOverlay::Build(UiDrawList& list, const RenderStats& stats, const FrameStats& frame, int heightPx,
                         float pixelScale) const {
    std::string text = Text(stats, frame);
    // Each quad takes 64 bytes, four vertices of 16. The font writer is told the buffer's size and
    // drops quads that do not fit.
    std::vector<char> buffer(text.size() * 300 + 1024);
    const int quads = stb_easy_font_print(0.0f, 0.0f, text.data(), nullptr, buffer.data(), static_cast<int>(buffer.size()));
    const float scale = 2.0f * pixelScale, margin = 8.0f * pixelScale;
    const float width = static_cast<float>(stb_easy_font_width(text.data())) * scale;
    const float height = static_cast<float>(stb_easy_font_height(text.data())) * scale;
    const float top = static_cast<float>(heightPx) - margin;
    // A dark panel keeps the figures readable over any scene.
    const Color panel{0.0f, 0.0f, 0.0f, 0.55f};
    const float pad = 4.0f * pixelScale;
    UiVertex bg[4] = {{{margin - pad, top + pad}, {0, 0}, panel},
                      {{margin + width + pad, top + pad}, {0, 0}, panel},
                      {{margin + width + pad, top - height - pad}, {0, 0}, panel},
                      {{margin - pad, top - height - pad}, {0, 0}, panel}};
    // Added before the glyphs so that the text is drawn over it.
    list.AddQuad(nullptr, false, bg);
    const Color ink{1.0f, 1.0f, 0.6f, 1.0f};
    struct EasyVertex {
        float x, y, z;
        unsigned char c[4];
    };
    // EasyVertex has to match the layout the font writer produces: three floats, then four colour
    // bytes.
    const auto* v = reinterpret_cast<const EasyVertex*>(buffer.data());
    for (int q = 0; q < quads; ++q) {
        UiVertex corners[4];
        for (int k = 0; k < 4; ++k) {
            const EasyVertex& e = v[q * 4 + k];
            // The font's y grows downwards and the interface's upwards, hence the subtraction. In
            // a 720-pixel window at pixel scale 1, top is 712 and a font y of 12 lands at 688.
            corners[k] = UiVertex{{margin + e.x * scale, top - e.y * scale}, {0.0f, 0.0f}, ink};
        }
        list.AddQuad(nullptr, false, corners);
    }
}

}  // namespace cw
