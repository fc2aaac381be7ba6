// The generated sounds: the files in content/Sounds are what the recipes make today (run `make sounds`
// after changing one), every effect the bank lists has a recipe, and each sound starts and ends
// without a click; the music loop has no seam.
#include <cmath>
#include <set>

#include <gtest/gtest.h>

#include "engine/core/ContentErrors.h"
#include "engine/platform/SoundBank.h"
#include "engine/platform/SoundClip.h"
#include "engine/scene/Assets.h"
#include "tools/soundgen/SoundSynth.h"
#include "tests/support/ContentScope.h"

namespace cw {
namespace {

const std::string kContent = CW_SOURCE_DIR "/content";

TEST(SoundGen, CommittedFilesAreWhatTheRecipesMake) {
    for (const auto& r : soundgen::Recipes()) {
        std::string error;
        auto shipped = SoundClip::ReadWav(kContent + "/" + r.file, &error);
        ASSERT_TRUE(shipped) << error << " (run `make sounds`)";
        const std::vector<float> made = r.make();
        EXPECT_EQ(shipped->sampleRate, soundgen::kSampleRate) << r.name;
        ASSERT_EQ(shipped->samples.size(), made.size()) << r.name << ": run `make sounds`";
        float worst = 0.0f;
        for (size_t i = 0; i < made.size(); ++i) worst = std::max(worst, std::fabs(shipped->Sample(i) - made[i]));
        // Two steps of 16 bits: rounding, and the last bit a different maths library may give.
        EXPECT_LT(worst, 2.5f / 32768.0f) << r.name << ": run `make sounds`";
    }
}

TEST(SoundGen, EverySoundStartsAndEndsQuietlyAndStaysInRange) {
    for (const auto& r : soundgen::Recipes()) {
        const std::vector<float> s = r.make();
        ASSERT_GT(s.size(), 100u) << r.name;
        float peak = 0.0f;
        for (float v : s) peak = std::max(peak, std::fabs(v));
        EXPECT_LE(peak, 1.0f) << r.name;
        EXPECT_GT(peak, 0.5f) << r.name;
        if (r.name == "music") {
            // Looping: the last sample leads into the first as any two neighbours do.
            float largestStep = 0.0f;
            for (size_t i = 1; i < s.size(); ++i) largestStep = std::max(largestStep, std::fabs(s[i] - s[i - 1]));
            EXPECT_LE(std::fabs(s.front() - s.back()), largestStep) << r.name;
            EXPECT_NEAR(static_cast<double>(s.size()) / soundgen::kSampleRate, 8.0, 1e-3);
        } else {
            EXPECT_LT(std::fabs(s.front()), 0.05f) << r.name;
            EXPECT_LT(std::fabs(s.back()), 0.01f) << r.name;
        }
    }
}

TEST(SoundGen, TheBankPlaysEveryRecipeAndNothingElse) {
    test::ContentScope content(kContent);
    auto bank = Assets::Load<SoundBank>("Sounds/Sounds");
    ASSERT_TRUE(bank);
    EXPECT_EQ(ContentErrors::Count(), 0u);
    std::set<std::string> recipes, listed;
    for (const auto& r : soundgen::Recipes()) {
        if (r.name == "music") {
            EXPECT_EQ(bank->music.file, r.file);
        } else {
            recipes.insert(r.name);
            ASSERT_TRUE(bank->Find(r.name)) << r.name;
            EXPECT_EQ(bank->Find(r.name)->file, r.file);
        }
    }
    for (const auto& [name, e] : bank->effects) listed.insert(name);
    EXPECT_EQ(recipes, listed);
}

}  // namespace
}  // namespace cw
