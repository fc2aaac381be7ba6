#pragma once
// Runs the screen interface each frame: lays out every canvas, turns touches into button presses and
// builds the draw list the renderer draws after the scene.
// Touches: a touch that begins and ends on the same button presses it, if the button is interactable
// when the touch ends. Only the topmost element that catches touches counts (images and buttons catch
// them unless their raycastTarget is off or a screen group above them does not block touches).
// Add it to the world after Input so that it reads the frame's touches.
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/runtime/EngineSystem.h"
#include "engine/scene/Ref.h"
#include "engine/ui/Font.h"
#include "engine/ui/RectLayout.h"
#include "engine/ui/UiAffine.h"
#include "engine/ui/UiDrawList.h"

namespace cw {

class Button;
class Canvas;
class SceneObject;

class UiSystem : public EngineSystem {
public:
    // One laid-out element. Rebuilt by every Layout call; never kept past it.
    struct Element {
        SceneObject* object = nullptr;
        UiAffine toPixels;        // element rectangle space -> window pixels
        UiRectArea rect;          // in element rectangle space
        float alpha = 1.0f;       // product of the screen groups' opacities down to here
        bool interactable = true; // every screen group down to here is interactable
        bool blocksTouches = true;
    };

    void OnInput() override;

    void BuildDrawList(UiDrawList& list, int widthPx, int heightPx);
    // Presses the topmost active, interactable button whose scene object has this name; false when none.
    bool Press(const std::string& name);
    // The scene object of the topmost element catching a touch at this window pixel, or nullptr.
    SceneObject* HitTest(Vec2 pixel);
    bool IsOverUi(Vec2 pixel) { return HitTest(pixel) != nullptr; }

    // Lays out every active canvas for a window of this size, in drawing order.
    const std::vector<Element>& Layout(int widthPx, int heightPx);
    // Whether a press on this button would count now (uses the last Layout).
    bool CanPress(const Button& button) const;

private:
    void LayoutObject(SceneObject* object, const UiRectArea& parentRect, const UiAffine& parentAffine,
                      float alpha, bool interactable, bool blocks, bool isCanvasRoot);
    SceneObject* HitTestLaidOut(Vec2 pixel) const;
    Button* ButtonAt(Vec2 pixel) const;

    std::vector<Element> elements;
    std::vector<Canvas*> canvases;  // reused by every Layout
    UiRectArea windowRect;          // the window of the canvas being laid out, in its units
    std::unordered_map<int, Ref<Button>> pressedByFinger;
    std::vector<GlyphQuad> glyphScratch;  // reused by every label, every frame
};

}  // namespace cw
