// Per-layer cull distances of a camera, set from content.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/ContentErrors.h"
#include "engine/render/Camera.h"
#include "engine/render/LayerCullDistances.h"
#include "engine/runtime/World.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Template.h"
#include "tests/support/ContentFixture.h"

namespace cw {
namespace {

class CameraCullContent : public test::ContentFixture {
protected:
    // Returns the fields in the order they were reported; the test sorts them before comparing.
    static std::vector<std::string> ReportedFields() {
        std::vector<std::string> out;
        for (const auto& e : ContentErrors::All()) out.push_back(e.field);
        return out;
    }
};

TEST_F(CameraCullContent, ReadsBothFormsAndReportsEachBadEntry) {
    struct Case {
        const char* json;
        std::vector<std::pair<int, float>> set;  // every other layer is 0
        std::vector<std::string> errors;         // fields reported
    };
    // A list gives distances by position, so its ninth entry is layer 8; an object names the layer
    // in its key, from 0 to 31. A bad entry costs only itself: in the fifth case layers 1 and 2
    // stay 0 while 0 and 3 are set. The expected errors are written in text order, where "-1"
    // comes before "32" and "32" before "4".
    const Case cases[] = {
        {"[0, 0, 0, 0, 0, 0, 0, 0, 120, 0, 60]", {{8, 120.0f}, {10, 60.0f}}, {}},
        {"{\"8\": 120, \"31\": 5.5}", {{8, 120.0f}, {31, 5.5f}}, {}},
        {"[]", {}, {}},
        {"{}", {}, {}},
        {"[10, -1, \"far\", 30]", {{0, 10.0f}, {3, 30.0f}}, {"cam[1]", "cam[2]"}},
        {"{\"32\": 1, \"x\": 2, \"-1\": 3, \"4\": -2, \"5\": 50}", {{5, 50.0f}}, {"cam.-1", "cam.32", "cam.4", "cam.x"}},
        {"7", {{2, 9.0f}}, {"cam"}},  // wrong type: reported, the value before stays
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        ContentErrors::Clear();
        LayerCullDistances f;
        // Tells replacing from merging. A list or an object, even an empty one, starts again from
        // zeros and wipes this 9, while a value of the wrong type leaves it standing.
        f.values[2] = 9.0f;
        LoadContext ctx;
        ctx.file = "Scenes/Test.json";
        ctx.field = "cam";
        FieldTraits<LayerCullDistances>::Load(f, nlohmann::json::parse(c.json), ctx);
        LayerCullDistances expected;
        if (std::string(c.json) == "7") expected.values[2] = 9.0f;
        else for (const auto& [layer, d] : c.set) expected.values[static_cast<size_t>(layer)] = d;
        EXPECT_EQ(f.values, expected.values);
        auto fields = ReportedFields();
        std::sort(fields.begin(), fields.end());
        EXPECT_EQ(fields, c.errors);
        for (const auto& e : ContentErrors::All()) EXPECT_EQ(e.file, "Scenes/Test.json");
    }
    // More than 32 entries: one message, the first 32 kept.
    ContentErrors::Clear();
    LayerCullDistances f;
    LoadContext ctx;
    ctx.field = "cam";
    nlohmann::json many = nlohmann::json::array();
    // Entry i holds i + 1, so the last one kept, layer 31, is 32, and the 33rd entry has no layer
    // to go to.
    for (int i = 0; i < 33; ++i) many.push_back(i + 1);
    FieldTraits<LayerCullDistances>::Load(f, many, ctx);
    EXPECT_EQ(ContentErrors::Count(), 1u);
    EXPECT_EQ(f.values[31], 32.0f);
}

// From a template into the live scene: the copy culls by the content's distances, and the dump
// writes them back in a form that loads to the same values.
TEST_F(CameraCullContent, TemplateCameraCullsByContent) {
    // The world has to exist before the template is instantiated, as the copy goes into the live
    // scene.
    World world;
    auto tpl = Template::FromNode(nlohmann::json::parse(R"({
        "name": "Cam",
        "components": [{"type": "Camera",
                        "fields": {"farClip": 300, "layerCullDistances": {"10": 60, "12": 500}}}]})"));
    ASSERT_TRUE(tpl);
    EXPECT_EQ(ContentErrors::Count(), 0u);
    SceneObject* o = tpl->Instantiate();
    const Camera* cam = o->GetComponent<Camera>();
    ASSERT_NE(cam, nullptr);
    EXPECT_EQ(cam->CullDistanceForLayer(10), 60.0f);
    EXPECT_EQ(cam->CullDistanceForLayer(12), 300.0f);  // never beyond the far clip
    // A distance of 0 means that none is set for the layer, and the far clip applies.
    EXPECT_EQ(cam->CullDistanceForLayer(0), 300.0f);
    const nlohmann::json dumped = FieldTraits<LayerCullDistances>::Dump(LayerCullDistances{cam->LayerCullDistances()});
    // The dump is a list that stops at the last layer with a distance: layer 12 is at index 12, so
    // there are 13 entries, with zeros for the unset layers before it.
    EXPECT_EQ(dumped.size(), 13u);
    LayerCullDistances back;
    LoadContext ctx;
    FieldTraits<LayerCullDistances>::Load(back, dumped, ctx);
    // Compares the stored values and not the effective ones, so the limit by the far clip plays no
    // part here.
    EXPECT_EQ(back.values, cam->LayerCullDistances());
}

}  // namespace
}  // namespace cw
