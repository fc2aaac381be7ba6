#include "engine/platform/Screen.h"

namespace cw {
namespace {
int gWidth = 540;
int gHeight = 960;
float gRatio = 1.0f;
}  // namespace

int Screen::Width() { return gWidth; }
int Screen::Height() { return gHeight; }
float Screen::PixelRatio() { return gRatio; }

void Screen::SetSize(int widthPx, int heightPx, float pixelRatio) {
    // A minimised window reports 0; keep at least one pixel so divisions by the size stay defined.
    gWidth = widthPx > 0 ? widthPx : 1;
    gHeight = heightPx > 0 ? heightPx : 1;
    gRatio = pixelRatio > 0.0f ? pixelRatio : 1.0f;
}

}  // namespace cw
