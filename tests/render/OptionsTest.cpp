/*
 * Feeds tables of argument lists to the size parser and to DisplayOptions, then checks both the
 * stored values and the wording of the errors. Consume gets the whole list and an index, so an
 * option that takes a value can read the next argument itself. Its return value says whether the
 * argument was recognised, while a bad value is reported through the error string. Validate comes
 * after consuming, because a conflict depends on the options gathered so far.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/platform/Window.h"
#include "engine/render/DisplayOptions.h"

namespace cw {
namespace {

struct SizeCase {
    const char* text;
    int w, h;  // 0, 0 = rejected
};

TEST(WindowParseSize, AcceptsWidthByHeightAndRejectsTheRest) {
    // 16x16 passes and 15x100 fails, which puts the smallest width at 16; 20000x100 shows that
    // there is an upper limit as well. Stray characters ("54a0x960") and a third part
    // ("540x960x2") must be refused, not cut down to a size that happens to parse.
    const SizeCase cases[] = {{"540x960", 540, 960}, {"1080X1920", 1080, 1920}, {"16x16", 16, 16},
                              {"540", 0, 0},         {"x960", 0, 0},           {"540x", 0, 0},
                              {"-5x10", 0, 0},       {"15x100", 0, 0},         {"54a0x960", 0, 0},
                              {"20000x100", 0, 0},   {"", 0, 0},               {"540x960x2", 0, 0}};
    for (const auto& c : cases) {
        std::string error;
        const auto size = Window::ParseSize(c.text, &error);
        if (c.w == 0) {
            EXPECT_FALSE(size) << c.text;
            // ParseSize is handed only the value, yet its message has to name the option the value
            // belongs to.
            EXPECT_NE(error.find("--window"), std::string::npos) << c.text << ": " << error;
        } else {
            // Stops the test on failure, since the next lines read through size and a refused text
            // leaves no pair to read.
            ASSERT_TRUE(size) << c.text << ": " << error;
            EXPECT_EQ(size->first, c.w);
            EXPECT_EQ(size->second, c.h);
        }
    }
}

// Here ok says whether the error stays empty, not what Consume returns. The remaining fields are
// the state expected afterwards, which for a refused value is the untouched default, such as 540
// by 960.
struct OptionCase {
    std::vector<std::string> args;
    bool ok;
    std::string screenshot;
    double seconds;
    int w, h;
};

TEST(DisplayOptions, ReadsTheDisplayArguments) {
    const OptionCase cases[] = {
        {{"--screenshot", "out.png"}, true, "out.png", 0.0, 540, 960},
        {{"--screenshot", "shots/a.png@2.5"}, true, "shots/a.png", 2.5, 540, 960},
        {{"--screenshot", "a.png@"}, false, "", 0.0, 540, 960},
        {{"--screenshot", "a.png@-1"}, false, "", 0.0, 540, 960},
        {{"--screenshot", "a.png@soon"}, false, "", 0.0, 540, 960},
        {{"--screenshot", "@3"}, false, "", 0.0, 540, 960},
        {{"--screenshot"}, false, "", 0.0, 540, 960},
        {{"--window", "720x1280"}, true, "", 0.0, 720, 1280},
        {{"--window", "big"}, false, "", 0.0, 540, 960},
        {{"--window", "--stats"}, false, "", 0.0, 540, 960},
    };
    for (const auto& c : cases) {
        DisplayOptions o;
        std::string error;
        // Consume shares the loop's index: it steps i onto a value it has used, and ++i then moves
        // past that value.
        for (size_t i = 0; i < c.args.size(); ++i) EXPECT_TRUE(o.Consume(c.args, i, &error)) << c.args[i];
        EXPECT_EQ(error.empty(), c.ok) << c.args[0] << " -> " << error;
        EXPECT_EQ(o.screenshotPath, c.screenshot);
        EXPECT_DOUBLE_EQ(o.screenshotSeconds, c.seconds);
        EXPECT_EQ(o.width, c.w);
        EXPECT_EQ(o.height, c.h);
    }
}

TEST(DisplayOptions, KeepsEveryScreenshotInTheOrderGiven) {
    DisplayOptions o;
    const std::vector<std::string> args = {"--screenshot", "late.png@4", "--screenshot", "early.png@1.5",
                                           "--screenshot", "start.png"};
    std::string error;
    for (size_t i = 0; i < args.size(); ++i) EXPECT_TRUE(o.Consume(args, i, &error)) << args[i];
    EXPECT_TRUE(error.empty()) << error;
    // The entries keep argument order and are not sorted by time, so the seconds read 4, 1.5, 0.
    ASSERT_EQ(o.screenshots.size(), 3u);
    EXPECT_EQ(o.screenshots[0].path, "late.png");
    EXPECT_DOUBLE_EQ(o.screenshots[0].seconds, 4.0);
    EXPECT_EQ(o.screenshots[1].path, "early.png");
    EXPECT_DOUBLE_EQ(o.screenshots[1].seconds, 1.5);
    EXPECT_EQ(o.screenshots[2].path, "start.png");
    EXPECT_DOUBLE_EQ(o.screenshots[2].seconds, 0.0);
    EXPECT_EQ(o.screenshotPath, "start.png");  // the last one given
}

TEST(DisplayOptions, LeavesOtherArgumentsAndChecksCombinations) {
    DisplayOptions o;
    std::vector<std::string> args = {"--seed", "--headless", "--stats"};
    std::string error;
    // The index is set by hand so that Validate can be asked between two options.
    size_t i = 0;
    EXPECT_FALSE(o.Consume(args, i, &error));
    i = 1;
    EXPECT_TRUE(o.Consume(args, i, &error));
    EXPECT_TRUE(o.headless);
    EXPECT_TRUE(o.Validate().empty());
    i = 2;
    EXPECT_TRUE(o.Consume(args, i, &error));
    // Headless alone was valid a moment ago; adding "--stats" makes the same object invalid, so an
    // earlier result of Validate does not hold once more is consumed.
    EXPECT_NE(o.Validate().find("--headless"), std::string::npos);
}

}  // namespace
}  // namespace cw

namespace cw {
namespace {

TEST(DisplayOptions, FullscreenNeedsAVisibleWindow) {
    struct Case {
        std::vector<std::string> args;
        const char* problem;  // empty: sound
    } cases[] = {
        {{"--fullscreen"}, ""},
        {{"--fullscreen", "--window", "800x600"}, ""},
        {{"--fullscreen", "--headless"}, "--headless"},
        {{"--offscreen", "--fullscreen"}, "--offscreen"},
    };
    for (const auto& c : cases) {
        DisplayOptions o;
        std::string error;
        for (size_t i = 0; i < c.args.size(); ++i) EXPECT_TRUE(o.Consume(c.args, i, &error)) << c.args[i];
        // Each flag is fine by itself, so consuming a conflicting pair reports nothing; the
        // conflict shows up in Validate.
        EXPECT_TRUE(error.empty()) << error;
        EXPECT_TRUE(o.fullscreen);
        const std::string problem = o.Validate();
        if (*c.problem == 0) {
            EXPECT_TRUE(problem.empty()) << problem;
        } else {
            // The message must name both sides of the conflict, whichever of them came first on
            // the command line.
            EXPECT_NE(problem.find("--fullscreen"), std::string::npos) << problem;
            EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
        }
    }
    // sizeGiven separates a size that was asked for from the default one, which width and height
    // cannot do if the default is asked for explicitly.
    DisplayOptions sized;
    const std::vector<std::string> args{"--window", "800x600"};
    size_t i = 0;
    std::string error;
    sized.Consume(args, i, &error);
    EXPECT_TRUE(sized.sizeGiven);
    EXPECT_FALSE(DisplayOptions{}.sizeGiven);
}

}  // namespace
}  // namespace cw
