/*
 * Runs a UiSystem in a small World and checks which element a touch reaches, what is drawn and in
 * which order canvases are laid out. The fixture makes a canvas and a PressCounter, and the tests
 * hang elements under that canvas or make canvases of their own. Touches are injected into Input
 * and take effect as frames run, while Press goes straight to a button by its name. A button calls
 * the counter's method through reflection, so the count shows whether the press got through.
 * Drawing is checked from the vertices and commands that BuildDrawList fills in for a given window
 * size.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/platform/Input.h"
#include "engine/platform/Screen.h"
#include "engine/runtime/World.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScreenGroup.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/UIRect.h"
#include "engine/ui/UiSystem.h"

namespace cw {

// A receiver of button presses, registered so buttons can find its method by name.
class PressCounter : public Component {
    CW_COMPONENT(PressCounter)
public:
    int presses = 0;
    void Hit() { ++presses; }
    // The string has to match the one MakeButton stores in the button's method, since the press
    // looks the function up by that name.
    static void Reflect(TypeBuilder<PressCounter>& t) { t.Method("Hit", &PressCounter::Hit); }
};
CW_REGISTER_TEST_COMPONENT(PressCounter)

namespace {

// The set-up runs in a fixed order: screen size and input first, then the World, then its systems,
// and the scene objects last, because SceneObject::Create takes no World and needs one to exist.
class UiSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Half of the 1080x1920 reference, so one pixel is two canvas units. Screen and Input are
        // set through static calls, so each test puts them into a known state itself.
        Screen::SetSize(540, 960);
        Input::Reset();
        world = std::make_unique<World>();
        input = world->AddSystem(std::make_unique<Input>());
        ui = world->AddSystem(std::make_unique<UiSystem>());
        canvasObj = SceneObject::Create("Canvas");
        canvasObj->AddComponent<Canvas>();
        receiver = SceneObject::Create("Receiver")->AddComponent<PressCounter>();
    }
    void TearDown() override {
        // Ends the World and with it the systems and objects the fixture points to; the touches
        // are cleared afterwards so that none reaches the next test.
        world.reset();
        Input::Reset();
    }

    // Sets only the position and size, leaving the anchors and pivot at their defaults, which
    // centre the element in its parent. Tests that need another anchor change the UIRect
    // afterwards.
    SceneObject* Element(const std::string& name, SceneObject* parent, Vec2 pos, Vec2 size) {
        SceneObject* o = SceneObject::Create(name, parent);
        auto* r = o->AddComponent<UIRect>();
        r->anchoredPosition = pos;
        r->sizeDelta = size;
        return o;
    }
    Button* MakeButton(const std::string& name, SceneObject* parent) {
        // At the fixture's scale of 0.5 this is 200 by 100 pixels around the window's centre: x
        // from 170 to 370, y from 430 to 530.
        SceneObject* o = Element(name, parent, Vec2(0, 0), Vec2(400, 200));
        o->AddComponent<Image>();
        auto* b = o->AddComponent<Button>();
        // The target is the object that holds the receiver, not the component itself.
        b->target = receiver->Owner();
        b->method = "Hit";
        return b;
    }
    // A tap at the centre of the window (where the test buttons sit), over two frames.
    void Tap(Vec2 down = Vec2(270, 480), Vec2 up = Vec2(270, 480)) {
        // Each phase gets a frame of its own, so the system sees the touch begin before it sees it
        // end. A tap runs three frames, or four when the finger moves.
        Input::InjectTouch(1, TouchPhase::Began, down.x, down.y);
        world->Frame(1.0f / 60.0f);
        if (down != up) {
            Input::InjectTouch(1, TouchPhase::Moved, up.x, up.y);
            world->Frame(1.0f / 60.0f);
        }
        Input::InjectTouch(1, TouchPhase::Ended, up.x, up.y);
        world->Frame(1.0f / 60.0f);
        // A frame with no new touch event separates this tap from the next.
        world->Frame(1.0f / 60.0f);
    }

    std::unique_ptr<World> world;
    // The raw pointers below do not own anything: the World was given the systems, and the objects
    // live in it, so they must not be used once it is reset.
    Input* input = nullptr;
    UiSystem* ui = nullptr;
    SceneObject* canvasObj = nullptr;
    PressCounter* receiver = nullptr;
};

TEST_F(UiSystemTest, TapPressesOnlyThroughInteractableGroups) {
    struct Case {
        const char* name;
        bool outerInteractable, innerInteractable, buttonInteractable;
        int expected;
    } cases[] = {
        {"all interactable", true, true, true, 1},
        {"outer group off", false, true, true, 0},
        {"inner group off", true, false, true, 0},
        {"button off", true, true, false, 0},
    };
    for (const auto& c : cases) {
        SceneObject* screen = SceneObject::Create(std::string("Screen ") + c.name, canvasObj);
        screen->AddComponent<ScreenGroup>()->interactable = c.outerInteractable;
        SceneObject* panel = SceneObject::Create("Panel", screen);
        panel->AddComponent<ScreenGroup>()->interactable = c.innerInteractable;
        Button* b = MakeButton("Start", panel);
        b->interactable = c.buttonInteractable;
        // The receiver is shared by all cases, so the count starts again for each.
        receiver->presses = 0;
        Tap();
        EXPECT_EQ(receiver->presses, c.expected) << c.name;
        // Takes this case's button out of the way; the next one sits at the same place and would
        // otherwise compete with it for the tap.
        screen->SetActive(false);
    }
}

TEST_F(UiSystemTest, TopmostBlockingElementWins) {
    MakeButton("Start", canvasObj);
    // An overlay drawn after the button covers it.
    SceneObject* overlay = Element("Overlay", canvasObj, Vec2(0, 0), Vec2(1080, 1920));
    overlay->AddComponent<Image>();
    auto* group = overlay->AddComponent<ScreenGroup>();
    Tap();
    EXPECT_EQ(receiver->presses, 0) << "a blocking overlay catches the touch";
    group->blocksTouches = false;
    Tap();
    EXPECT_EQ(receiver->presses, 1) << "an overlay that does not block lets the touch through";
    // Blocking is switched on again so that only the image's raycastTarget can explain the touch
    // getting through.
    group->blocksTouches = true;
    overlay->GetComponent<Image>()->raycastTarget = false;
    Tap();
    EXPECT_EQ(receiver->presses, 2) << "an image that is no touch target does not block";
    overlay->SetActive(false);
    Tap();
    EXPECT_EQ(receiver->presses, 3);
}

TEST_F(UiSystemTest, TouchMustBeginAndEndOnTheButton) {
    MakeButton("Start", canvasObj);
    Tap(Vec2(270, 480), Vec2(10, 10));
    EXPECT_EQ(receiver->presses, 0) << "slid off the button";
    // (10, 10) is far outside the button, so ending on it is not enough. In the last tap both
    // points, (200, 460) and (300, 500), are inside.
    Tap(Vec2(10, 10), Vec2(270, 480));
    EXPECT_EQ(receiver->presses, 0) << "began elsewhere";
    Tap(Vec2(200, 460), Vec2(300, 500));
    EXPECT_EQ(receiver->presses, 1) << "moved but stayed on the button";
}

TEST_F(UiSystemTest, PressByNameFollowsTheSameRules) {
    SceneObject* screen = SceneObject::Create("Screen", canvasObj);
    auto* group = screen->AddComponent<ScreenGroup>();
    MakeButton("Next", screen);
    EXPECT_TRUE(ui->Press("Next"));
    EXPECT_EQ(receiver->presses, 1);
    EXPECT_FALSE(ui->Press("Restart"));
    group->interactable = false;
    EXPECT_FALSE(ui->Press("Next"));
    // Restored so that the next refusal can only come from the inactive screen. The count of 1 at
    // the end shows that no refused press called the method.
    group->interactable = true;
    screen->SetActive(false);
    EXPECT_FALSE(ui->Press("Next"));
    EXPECT_EQ(receiver->presses, 1);
}

TEST_F(UiSystemTest, BrokenBindingIsReportedNotCalled) {
    Button* b = MakeButton("Start", canvasObj);
    b->method = "NoSuchOperation";
    // False here means that nothing was called, although the button itself was found. The method
    // name is wrong first, then the target is missing as well.
    EXPECT_FALSE(ui->Press("Start"));
    b->target = nullptr;
    EXPECT_FALSE(ui->Press("Start"));
    EXPECT_EQ(receiver->presses, 0);
}

TEST_F(UiSystemTest, CanvasScalesReferenceUnitsToPixels) {
    struct Case {
        int w, h;
        float expectWidthPx;  // of a 400-unit wide image
    } cases[] = {{1080, 1920, 400.0f}, {540, 960, 200.0f}, {270, 480, 100.0f}};
    SceneObject* o = Element("Box", canvasObj, Vec2(0, 0), Vec2(400, 200));
    o->AddComponent<Image>();
    for (const auto& c : cases) {
        UiDrawList list;
        // The size passed in decides the scale, not the one set on Screen. The three windows have
        // the reference's shape, so width and height agree: 540 / 1080 = 0.5 makes 400 units 200
        // pixels.
        ui->BuildDrawList(list, c.w, c.h);
        // One quad for the image; the canvas itself and the receiver add no vertices.
        ASSERT_EQ(list.vertices.size(), 4u);
        float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
        for (const auto& v : list.vertices) {
            minX = std::min(minX, v.position.x);
            maxX = std::max(maxX, v.position.x);
            minY = std::min(minY, v.position.y);
            maxY = std::max(maxY, v.position.y);
        }
        EXPECT_NEAR(maxX - minX, c.expectWidthPx, 1e-3f) << c.w;
        EXPECT_NEAR(maxY - minY, c.expectWidthPx * 0.5f, 1e-3f) << c.w;
        EXPECT_NEAR((minX + maxX) * 0.5f, c.w * 0.5f, 1e-3f) << "centred";
        EXPECT_NEAR((minY + maxY) * 0.5f, c.h * 0.5f, 1e-3f) << "centred";
    }
}

// A landscape window: the portrait column keeps a top-anchored element at the top edge, centred, at the
// height's scale, while a backdrop that fills the window reaches both sides.
TEST_F(UiSystemTest, PortraitColumnKeepsTheLayoutAndBackdropsFillTheWindow) {
    canvasObj->GetComponent<Canvas>()->portraitColumn = true;
    // The 10 by 10 size has no effect once fillWindow is set, which is what the bounds check below
    // shows.
    SceneObject* backdrop = Element("Dim", canvasObj, Vec2(0, 0), Vec2(10, 10));
    backdrop->GetComponent<UIRect>()->fillWindow = true;
    backdrop->AddComponent<Image>();
    SceneObject* bar = Element("Bar", canvasObj, Vec2(0, -100), Vec2(640, 56));
    // Both anchors at the middle of the top edge, so the -100 is measured downwards from there.
    bar->GetComponent<UIRect>()->anchorMin = bar->GetComponent<UIRect>()->anchorMax = Vec2(0.5f, 1.0f);
    bar->AddComponent<Image>();
    // Takes the four vertices of one quad. Siblings are drawn in the order they were made, so the
    // backdrop starts at 0 and the bar at 4.
    auto bounds = [](const UiDrawList& list, size_t first) {
        Vec2 lo(1e9f), hi(-1e9f);
        for (size_t i = first; i < first + 4; ++i) {
            lo = glm::min(lo, list.vertices[i].position);
            hi = glm::max(hi, list.vertices[i].position);
        }
        return std::make_pair(lo, hi);
    };
    UiDrawList list;
    ui->BuildDrawList(list, 1280, 720);
    ASSERT_EQ(list.vertices.size(), 8u);
    const auto [dimLo, dimHi] = bounds(list, 0);
    EXPECT_NEAR(dimLo.x, 0.0f, 1e-3f);
    EXPECT_NEAR(dimHi.x, 1280.0f, 1e-3f);
    EXPECT_NEAR(dimHi.y, 720.0f, 1e-3f);
    const auto [barLo, barHi] = bounds(list, 4);
    // The height sets the scale, 0.375, so the bar is 240 pixels wide and its centre is 37.5 below
    // the top, at y = 682.5.
    const float scale = 720.0f / 1920.0f;
    EXPECT_NEAR(barHi.x - barLo.x, 640.0f * scale, 1e-2f);
    EXPECT_NEAR((barLo.x + barHi.x) * 0.5f, 640.0f, 1e-2f) << "centred in the window";
    EXPECT_NEAR((barLo.y + barHi.y) * 0.5f, 720.0f - 100.0f * scale, 1e-2f) << "as far from the top as in portrait";
}

TEST_F(UiSystemTest, GroupOpacityMultipliesDownTheTree) {
    SceneObject* outer = SceneObject::Create("Outer", canvasObj);
    outer->AddComponent<ScreenGroup>()->alpha = 0.5f;
    SceneObject* inner = SceneObject::Create("Inner", outer);
    inner->AddComponent<ScreenGroup>()->alpha = 0.4f;
    SceneObject* box = Element("Box", inner, Vec2(0, 0), Vec2(10, 10));
    box->AddComponent<Image>()->color = Color{1, 0, 0, 0.5f};
    UiDrawList list;
    ui->BuildDrawList(list, 540, 960);
    ASSERT_FALSE(list.vertices.empty());
    // Both groups and the image's own colour count: 0.5 * 0.4 * 0.5 = 0.1.
    EXPECT_NEAR(list.vertices[0].color.a, 0.5f * 0.4f * 0.5f, 1e-6f);
    outer->GetComponent<ScreenGroup>()->alpha = 0.0f;
    // The same list is used again, so the build has to drop the old vertices for it to come out
    // empty.
    ui->BuildDrawList(list, 540, 960);
    EXPECT_TRUE(list.vertices.empty()) << "a fully transparent group draws nothing";
}

TEST_F(UiSystemTest, ImageFillAmountIsClamped) {
    SceneObject* o = Element("Bar", canvasObj, Vec2(0, 0), Vec2(400, 40));
    auto* img = o->AddComponent<Image>();
    const struct {
        float in, out;
    } cases[] = {{0.5f, 0.5f}, {1.5f, 1.0f}, {-0.25f, 0.0f}, {1.0f, 1.0f}, {0.0f, 0.0f}};
    for (const auto& c : cases) {
        img->SetFillAmount(c.in);
        EXPECT_FLOAT_EQ(img->FillAmount(), c.out) << c.in;
    }
    img->SetFillAmount(0.9f);
    // 0.9 + 0.32 = 1.22, which is stored or read as 1.
    img->SetFillAmount(img->FillAmount() + 0.032f * 10);  // the side bar's increments stop at full
    EXPECT_FLOAT_EQ(img->FillAmount(), 1.0f);
    // A value from content outside the range reads clamped too.
    const FieldInfo* field = img->Type()->FindField("fillAmount");
    ASSERT_NE(field, nullptr);
    LoadContext ctx;
    // Loading writes 3 through the field's address and does not pass through SetFillAmount, so the
    // limit has to hold when the value is read.
    field->load(field->address(img), nlohmann::json(3.0), ctx);
    EXPECT_FLOAT_EQ(img->FillAmount(), 1.0f);
    // The drawn bar follows: half filled horizontally is half as wide.
    img->fillMethod = FillMethod::Horizontal;
    // Replaces the 3 loaded above. The window has the reference size, so units are pixels and half
    // of 400 is 200.
    img->SetFillAmount(0.5f);
    UiDrawList list;
    ui->BuildDrawList(list, 1080, 1920);
    ASSERT_EQ(list.vertices.size(), 4u);
    float minX = 1e9f, maxX = -1e9f;
    for (const auto& v : list.vertices) {
        minX = std::min(minX, v.position.x);
        maxX = std::max(maxX, v.position.x);
    }
    EXPECT_NEAR(maxX - minX, 200.0f, 1e-3f);
}

TEST_F(UiSystemTest, AnchoredPositionAndLocalPositionStayTogether) {
    SceneObject* o = Element("Hand", canvasObj, Vec2(30, 40), Vec2(100, 100));
    auto* r = o->GetComponent<UIRect>();
    EXPECT_EQ(r->AnchoredPosition(), Vec2(30, 40));
    EXPECT_EQ(Vec2(o->transform.LocalPosition()), Vec2(30, 40));
    o->transform.SetLocalPosition(Vec3(60, -40, 0));  // what a local-position tween does
    // Moving the transform has to show through AnchoredPosition(), so code that animates local
    // positions also works on UI elements.
    EXPECT_EQ(r->AnchoredPosition(), Vec2(60, -40));
    r->anchoredPosition = Vec2(0, 0);  // what setting the field does
    // Assigning a plain field cannot notify the transform, so Sync carries the new value over
    // before the transform is read.
    r->Sync();
    EXPECT_EQ(Vec2(o->transform.LocalPosition()), Vec2(0, 0));
    // The drawn element follows the transform.
    o->AddComponent<Image>();
    o->transform.SetLocalPosition(Vec3(95, 0, 0));
    UiDrawList list;
    ui->BuildDrawList(list, 1080, 1920);
    ASSERT_EQ(list.vertices.size(), 4u);
    float minX = 1e9f;
    for (const auto& v : list.vertices) minX = std::min(minX, v.position.x);
    // The canvas centre at 540, plus the offset of 95, less half the width of 100, gives 585.
    EXPECT_NEAR(minX, 540.0f + 95.0f - 50.0f, 1e-3f);
}

TEST_F(UiSystemTest, ZeroScaleHidesAndStopsTouches) {
    Button* b = MakeButton("Unlock", canvasObj);
    // The element shrinks to a single point at the window's centre, exactly where Tap touches, and
    // still must not be hit.
    b->Owner()->transform.SetLocalScale(Vec3(0.0f));
    Tap();
    EXPECT_EQ(receiver->presses, 0);
    b->Owner()->transform.SetLocalScale(Vec3(1.0f));
    Tap();
    EXPECT_EQ(receiver->presses, 1);
}

TEST_F(UiSystemTest, TextLabelDrawsSdfGlyphsAndHidesWhenDisabled) {
    SceneObject* o = Element("Score", canvasObj, Vec2(0, 0), Vec2(300, 100));
    auto* label = o->AddComponent<TextLabel>();
    label->SetText("143");
    label->autoSize = true;
    label->fontSizeMax = 500.0f;
    UiDrawList list;
    ui->BuildDrawList(list, 1080, 1920);
    ASSERT_EQ(list.commands.size(), 1u);
    EXPECT_TRUE(list.commands[0].sdf);
    // Three glyphs of two triangles each, all in one command.
    EXPECT_EQ(list.commands[0].indexCount, 3u * 6u);
    const float fitted = label->SizeFor(300, 100);
    // Staying below the maximum shows that the box limited the size: text of 500 units cannot fit
    // in a height of 100.
    EXPECT_LT(fitted, 500.0f);
    EXPECT_GT(fitted, 20.0f);
    label->SetEnabled(false);
    ui->BuildDrawList(list, 1080, 1920);
    EXPECT_TRUE(list.commands.empty());
}

// Canvases are laid out by sort order, then in scene order (not creation order); a canvas inside a
// live canvas is a plain element of it, one under a disabled canvas is a canvas of its own, and
// canvases under an inactive object or one being destroyed are left out.
TEST_F(UiSystemTest, CanvasesLaidOutBySortOrderThenSceneOrder) {
    // Adds a Canvas with the given sort order and hands it back, so that the caller can also
    // disable it.
    auto canvasOn = [](SceneObject* o, int order) {
        auto* c = o->AddComponent<Canvas>();
        c->sortOrder = order;
        return c;
    };
    SceneObject* a = SceneObject::Create("A");
    canvasOn(a, 1);
    // Its order of -5 would put it first if it counted as a canvas of its own; as an element of A
    // it comes after A instead.
    canvasOn(SceneObject::Create("Nested", a), -5);
    SceneObject* holder = SceneObject::Create("Holder");
    canvasOn(SceneObject::Create("B", holder), 0);
    SceneObject* off = SceneObject::Create("Off");
    // Disabled, so it is neither laid out nor treated as the parent canvas of Inner, which then
    // takes its place by its own order of -1.
    canvasOn(off, -9)->SetEnabled(false);
    canvasOn(SceneObject::Create("Inner", off), -1);
    SceneObject* hidden = SceneObject::Create("Hidden");
    canvasOn(SceneObject::Create("HiddenInner", hidden), 0);
    hidden->SetActive(false);
    SceneObject* gone = SceneObject::Create("Gone");
    canvasOn(SceneObject::Create("GoneInner", gone), 0);
    // No frame runs between this call and Layout, so the object has to be left out from the moment
    // it is marked for destruction.
    SceneObject::Destroy(gone);
    canvasObj->transform.SetSiblingIndex(100);  // the fixture's canvas, made first, now last in the scene
    std::vector<std::string> names;
    for (const UiSystem::Element& e : ui->Layout(540, 960)) names.push_back(e.object->name);
    // By order: Inner at -1, then B and Canvas both at 0, then A at 1 with Nested inside it. B
    // precedes Canvas only because of the scene order. Holder has no canvas, so it gives no
    // element.
    EXPECT_EQ(names, (std::vector<std::string>{"Inner", "B", "Canvas", "A", "Nested"}));
}

}  // namespace
}  // namespace cw
