/*
 * Turns the scene's canvases into one flat list of elements in drawing order, which both drawing
 * and touches then read. Layout sorts the canvases and LayoutObject walks down each, handing
 * rectangle, map, opacity and flags from parent to child. BuildDrawList goes through the list
 * forwards, so later elements cover earlier ones, while hit tests go backwards to meet the topmost
 * first. HitTestLaidOut, ButtonAt and CanPress trust the last layout, so OnInput calls Layout
 * before using them.
 */
#include "engine/ui/UiSystem.h"

#include <algorithm>

#include "engine/platform/Input.h"
#include "engine/platform/Screen.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Font.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScreenGroup.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/UIRect.h"

namespace cw {

namespace {

// A disabled component counts as absent, the same as one that was never added.
template <class T>
T* Live(const SceneObject* o) {
    T* c = o->GetComponent<T>();
    return c && c->IsEnabled() ? c : nullptr;
}

// A canvas is laid out when the walk from the live scene's roots would reach it: its object and every
// ancestor active and not being destroyed, it is its object's live canvas, and no ancestor has a live
// canvas (a canvas inside a canvas is laid out as a plain element of the outer one).
bool IsTopCanvas(Canvas* c, const Scene& live) {
    const SceneObject* o = c->Owner();
    if (!o || &o->OwnerScene() != &live || !o->ActiveInHierarchy() || Live<Canvas>(o) != c) return false;
    for (const SceneObject* a = o; a; a = a->Parent()) {
        if (a->IsDestroying()) return false;
        if (a != o && Live<Canvas>(a)) return false;
    }
    return true;
}

int Depth(const SceneObject* o) {
    int d = 0;
    for (o = o->Parent(); o; o = o->Parent()) ++d;
    return d;
}

// Whether a comes before b in the scene's depth-first order (neither is the other's ancestor here).
bool BeforeInScene(const SceneObject* a, const SceneObject* b, const Scene& live) {
    int da = Depth(a), db = Depth(b);
    // Lifts the deeper object to the other's level, so that the two can then climb in step: depths
    // 5 and 3 lift a twice.
    for (; da > db; --da) a = a->Parent();
    for (; db > da; --db) b = b->Parent();
    if (a == b) return false;
    // Stops at the two siblings under the nearest common parent, or at two roots, whose parents
    // are both null. Their order among the siblings decides.
    while (a->Parent() != b->Parent()) {
        a = a->Parent();
        b = b->Parent();
    }
    const auto& siblings = a->Parent() ? a->Parent()->Children() : live.RootObjects();
    for (const SceneObject* s : siblings) {
        if (s == a) return true;
        if (s == b) return false;
    }
    return false;
}

// Images and labels catch touches only with raycastTarget set, but a live button does so by
// itself, even if its image has the flag off.
bool CatchesTouches(const SceneObject* o) {
    if (const Image* img = Live<Image>(o); img && img->raycastTarget) return true;
    if (const TextLabel* t = Live<TextLabel>(o); t && t->raycastTarget) return true;
    return Live<Button>(o) != nullptr;
}

}  // namespace

const std::vector<UiSystem::Element>& UiSystem::Layout(int widthPx, int heightPx) {
    elements.clear();
    canvases.clear();
    // From the list of canvases rather than a walk over the whole scene, which grows with the level.
    const Scene& live = Scene::Current();
    for (Canvas* c : Canvas::All()) {
        if (IsTopCanvas(c, live)) canvases.push_back(c);
    }
    // By sort order, then scene order; a handful of canvases, so an insertion sort (no buffer).
    const auto before = [&live](const Canvas* x, const Canvas* y) {
        if (x->sortOrder != y->sortOrder) return x->sortOrder < y->sortOrder;
        return BeforeInScene(x->Owner(), y->Owner(), live);
    };
    for (size_t i = 1; i < canvases.size(); ++i) {
        for (size_t j = i; j > 0 && before(canvases[j], canvases[j - 1]); --j) {
            std::swap(canvases[j], canvases[j - 1]);
        }
    }
    for (Canvas* canvas : canvases) {
        const RectLayout::CanvasFrame frame = canvas->FrameFor(widthPx, heightPx);
        // Set before the walk, because elements with fillWindow take this rectangle at whatever
        // depth they sit.
        windowRect = frame.window;
        // The root map only scales canvas units to pixels: at scale 2 the point (100, 50) lands on
        // pixel (200, 100).
        LayoutObject(canvas->Owner(), frame.area, UiAffine::Scale(Vec2(frame.scale)), 1.0f, true, true, true);
    }
    return elements;
}

void UiSystem::LayoutObject(SceneObject* object, const UiRectArea& parentRect, const UiAffine& parentAffine,
                            float alpha, bool interactable, bool blocks, bool isCanvasRoot) {
    // Returning here leaves out the whole subtree, so its elements are neither drawn nor touched.
    if (!object->ActiveSelf() || object->IsDestroying()) return;
    Element e;
    e.object = object;
    e.rect = parentRect;
    e.toPixels = parentAffine;
    // A canvas root takes the full area and ignores its own UIRect. An element without a UIRect
    // keeps its parent's rectangle and map, so its own transform has no effect.
    UIRect* r = isCanvasRoot ? nullptr : object->GetComponent<UIRect>();
    if (r) {
        // Must come before ChildRect, which reads anchoredPosition directly and would miss a move
        // made through the transform.
        r->Sync();
        e.rect = r->fillWindow ? windowRect
                               : RectLayout::ChildRect(parentRect, r->anchorMin, r->anchorMax, r->pivot,
                                                       r->anchoredPosition, r->sizeDelta);
        // Scale and roll of the transform act about the pivot.
        const Vec2 pivotPos = e.rect.min + e.rect.Size() * r->pivot;
        const Vec3 scale = object->transform.LocalScale();
        const float roll = QuatToEuler(object->transform.LocalRotation()).z;
        // Read from right to left: move the pivot to the origin, scale, turn, move back. With the
        // pivot at (50, 50) and scale 2, the corner (0, 0) goes to (-50, -50) and the pivot stays
        // put.
        e.toPixels = parentAffine * UiAffine::Translation(pivotPos) * UiAffine::Rotation(roll) *
                     UiAffine::Scale(Vec2(scale.x, scale.y)) * UiAffine::Translation(-pivotPos);
    }
    if (const ScreenGroup* g = Live<ScreenGroup>(object)) {
        // Opacities multiply down the tree, so 0.5 inside 0.5 gives 0.25. The two flags can only
        // be turned off on the way down: an inner group can't undo an outer one.
        alpha *= Clamp01(g->alpha);
        interactable = interactable && g->interactable;
        blocks = blocks && g->blocksTouches;
    }
    e.alpha = alpha;
    e.interactable = interactable;
    e.blocksTouches = blocks;
    // Added before its children, so a parent is drawn beneath them and they are tested for touches
    // first.
    elements.push_back(e);
    const UiRectArea rect = e.rect;
    const UiAffine affine = e.toPixels;
    for (SceneObject* child : object->Children()) {
        LayoutObject(child, rect, affine, alpha, interactable, blocks, false);
    }
}

void UiSystem::BuildDrawList(UiDrawList& list, int widthPx, int heightPx) {
    list.Clear();
    Layout(widthPx, heightPx);
    const auto& font = Font::Default();
    for (const Element& e : elements) {
        // Only drawing skips a fully transparent element; it stays in the list and can still catch
        // touches.
        if (e.alpha <= 0.0f) continue;
        if (const Image* img = Live<Image>(e.object)) {
            Color c = img->color;
            c.a *= e.alpha;
            const Sprite* s = img->sprite.get();
            ImageMesh::Append(list, s ? s->texture.get() : nullptr, e.toPixels, e.rect, s ? s->uv : ImageUv{}, c,
                              img->Fill());
        }
        // Comes after the image, so an object with both shows its text on top.
        if (TextLabel* label = Live<TextLabel>(e.object); label && !label->text.empty() && font->HasGlyphs()) {
            Color c = label->color;
            c.a *= e.alpha;
            if (c.a <= 0.0f) continue;
            const Vec2 box = e.rect.Size();
            const float size = label->SizeFor(box.x, box.y);
            font->Layout(label->text, size, box.x, box.y, label->alignment, label->wordWrap, glyphScratch);
            for (const GlyphQuad& q : glyphScratch) {
                // Glyph boxes are measured from the rectangle's lower corner, so its min is added
                // before mapping to pixels.
                const Vec2 a = e.rect.min + q.min, b = e.rect.min + q.max;
                // Fan order from the lower left, through the upper left. Positions have y up but v
                // grows downwards, so the lower corners take the bottom v.
                const UiVertex v[4] = {
                    {e.toPixels.Apply(Vec2(a.x, a.y)), Vec2(q.uvTopLeft.x, q.uvBottomRight.y), c},
                    {e.toPixels.Apply(Vec2(a.x, b.y)), q.uvTopLeft, c},
                    {e.toPixels.Apply(Vec2(b.x, b.y)), Vec2(q.uvBottomRight.x, q.uvTopLeft.y), c},
                    {e.toPixels.Apply(Vec2(b.x, a.y)), q.uvBottomRight, c},
                };
                list.AddQuad(&font->Atlas(), true, v);
            }
        }
    }
}

// The first catching element from the top ends the search, so an image without a button shields a
// button beneath it.
SceneObject* UiSystem::HitTestLaidOut(Vec2 pixel) const {
    for (auto it = elements.rbegin(); it != elements.rend(); ++it) {
        if (!it->blocksTouches || !CatchesTouches(it->object)) continue;
        UiAffine inverse;
        if (!it->toPixels.Invert(inverse)) continue;  // squashed to nothing, e.g. scale 0
        // The point is taken back into the element's own space, where a turned or scaled element
        // is still a plain rectangle.
        if (it->rect.Contains(inverse.Apply(pixel))) return it->object;
    }
    return nullptr;
}

SceneObject* UiSystem::HitTest(Vec2 pixel) {
    Layout(Screen::Width(), Screen::Height());
    return HitTestLaidOut(pixel);
}

// A hit on a child, such as a label with raycastTarget set, counts for the button above it in the
// tree.
Button* UiSystem::ButtonAt(Vec2 pixel) const {
    SceneObject* hit = HitTestLaidOut(pixel);
    return hit ? hit->GetComponentInParent<Button>() : nullptr;
}

// Needs the button's own flag and those of the groups above it. A button missing from the last
// layout can't be pressed.
bool UiSystem::CanPress(const Button& button) const {
    if (!button.IsActiveAndEnabled() || !button.interactable) return false;
    // A press is rare and the interface small: a walk over the laid-out elements is enough.
    for (const Element& e : elements) {
        if (e.object == button.Owner()) return e.interactable;
    }
    return false;
}

void UiSystem::OnInput() {
    const int count = Input::TouchCount();
    if (count == 0 && pressedByFinger.empty()) return;
    Layout(Screen::Width(), Screen::Height());
    for (int i = 0; i < count; ++i) {
        const Touch t = Input::GetTouch(i);
        switch (t.phase) {
            case TouchPhase::Began: {
                Button* b = ButtonAt(t.position);
                if (b && CanPress(*b)) pressedByFinger[t.fingerId] = b;
                else pressedByFinger.erase(t.fingerId);
                break;
            }
            case TouchPhase::Ended: {
                const auto it = pressedByFinger.find(t.fingerId);
                if (it == pressedByFinger.end()) break;
                Button* down = it->second.Get();
                // Forgotten whether or not the press counts, so a release is used at most once.
                pressedByFinger.erase(it);
                // Tested again at release, since the button may have moved, been covered or been
                // turned off since the touch began.
                if (down && ButtonAt(t.position) == down && CanPress(*down)) down->Invoke();
                break;
            }
            case TouchPhase::Canceled:
                pressedByFinger.erase(t.fingerId);
                break;
            default:
                break;
        }
    }
}

// Goes by name alone, so a button that is covered or doesn't block touches can still be pressed. A
// match that can't be pressed is passed over for a lower one with the same name; otherwise the
// result is Invoke's own.
bool UiSystem::Press(const std::string& name) {
    Layout(Screen::Width(), Screen::Height());
    for (auto it = elements.rbegin(); it != elements.rend(); ++it) {
        if (it->object->name != name) continue;
        Button* b = Live<Button>(it->object);
        if (b && CanPress(*b)) return b->Invoke();
    }
    return false;
}

}  // namespace cw
