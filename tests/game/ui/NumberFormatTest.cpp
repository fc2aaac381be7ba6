// Text of numbers: invariant and device styles, with a device whose decimal separator is a comma.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <locale>
#include <optional>
#include <string>

#include "ui/NumberFormat.h"

namespace {

// Switches the device locale that NumberFormat holds between the classic one and a comma one, and
// compares the exact strings that come back. That locale is static state shared by the tests, so
// the base fixture resets it after each one. CommaPoint also asks for dots between groups of three
// digits, so a formatter that let grouping through would write 12.345 and fail. UsersLocale
// changes LC_ALL as well and puts it back before that reset.
struct CommaPoint : std::numpunct<char> {
  char do_decimal_point() const override { return ','; }
  char do_thousands_sep() const override { return '.'; }
  std::string do_grouping() const override { return "\3"; }
};

class NumberFormatTest : public ::testing::Test {
 protected:
  void TearDown() override { NumberFormat::ResetDeviceLocale(); }
  // The locale takes ownership of the facet and deletes it with its last copy, so the plain new
  // needs no matching delete.
  void UseComma() { NumberFormat::SetDeviceLocale(std::locale(std::locale::classic(), new CommaPoint)); }
};

struct FloatCase {
  float value;
  const char* dot;
  const char* comma;
};

TEST_F(NumberFormatTest, ShortestFormFollowsTheDeviceSeparator) {
  const FloatCase cases[] = {{3.0f, "3", "3"},     {2.5f, "2.5", "2,5"}, {0.5f, "0.5", "0,5"},
                             {1.5f, "1.5", "1,5"}, {0.1f, "0.1", "0,1"}, {-1.0f, "-1", "-1"},
                             {12345.0f, "12345", "12345"}};
  for (const FloatCase& c : cases) {
    NumberFormat::SetDeviceLocale(std::locale::classic());
    EXPECT_EQ(NumberFormat::DeviceShortest(c.value), c.dot) << c.value;
    UseComma();
    EXPECT_EQ(NumberFormat::DeviceShortest(c.value), c.comma) << c.value;
  }
}

TEST_F(NumberFormatTest, OneDecimalDigitFollowsTheDeviceSeparatorWithoutGrouping) {
  // 0.25 is an exact tie and goes to the even digit, 0.2; 3.96 carries into the whole part, and 10
  // keeps its zero.
  const FloatCase cases[] = {{2.5f, "2.5", "2,5"},   {10.0f, "10.0", "10,0"}, {1.0f, "1.0", "1,0"},
                             {0.25f, "0.2", "0,2"},  {3.96f, "4.0", "4,0"},   {1234.5f, "1234.5", "1234,5"}};
  for (const FloatCase& c : cases) {
    NumberFormat::SetDeviceLocale(std::locale::classic());
    EXPECT_EQ(NumberFormat::DeviceFixed1(c.value), c.dot) << c.value;
    UseComma();
    EXPECT_EQ(NumberFormat::DeviceFixed1(c.value), c.comma) << c.value;
  }
}

TEST_F(NumberFormatTest, InvariantFormsIgnoreTheDevice) {
  UseComma();
  EXPECT_EQ(NumberFormat::Integer(1234567), "1234567");
  EXPECT_EQ(NumberFormat::Integer(-12), "-12");
  // Ties go to the even neighbour (37.5 to 38, 36.5 to 36), -0.4 loses its sign with its digits,
  // and 1e10 lies beyond a 32-bit integer.
  const std::pair<float, const char*> cases[] = {{50.0f, "50"}, {37.5f, "38"}, {36.5f, "36"}, {-0.4f, "0"},
                                                 {99.6f, "100"}, {-2.5f, "-2"}, {1e10f, "10000000000"}};
  for (auto [value, text] : cases) EXPECT_EQ(NumberFormat::InvariantNoDecimals(value), text) << value;
  EXPECT_EQ(NumberFormat::InvariantNoDecimals(std::nanf("")), "NaN");
}

// The user's locale comes from the environment (LC_ALL first). Resetting forgets a locale set by hand
// and reads it again; a locale the system lacks gives the dot instead of failing.
class UsersLocale : public NumberFormatTest {
 protected:
  void SetUp() override {
    // Copied into a string because a later setenv may invalidate the pointer from getenv.
    if (const char* was = std::getenv("LC_ALL")) saved = was;
  }
  void TearDown() override {
    // Restored before the base reset, so that the locale is not read again from the test's value.
    if (saved) setenv("LC_ALL", saved->c_str(), 1);
    else unsetenv("LC_ALL");
    NumberFormatTest::TearDown();
  }
  std::optional<std::string> saved;
};

TEST_F(UsersLocale, IsReadAfterAResetOrFallsBackToADot) {
  ASSERT_EQ(setenv("LC_ALL", "C", 1), 0);
  // The comma is set first so that a dot afterwards proves the reset took effect.
  UseComma();
  EXPECT_EQ(NumberFormat::DeviceDecimalPoint(), ',');
  NumberFormat::ResetDeviceLocale();
  EXPECT_EQ(NumberFormat::DeviceDecimalPoint(), '.');
  EXPECT_EQ(NumberFormat::DeviceShortest(2.5f), "2.5");

  ASSERT_EQ(setenv("LC_ALL", "xx_NOWHERE.UTF-8", 1), 0);
  UseComma();
  NumberFormat::ResetDeviceLocale();
  EXPECT_EQ(NumberFormat::DeviceDecimalPoint(), '.');
  EXPECT_EQ(NumberFormat::DeviceFixed1(2.5f), "2.5");
}

}  // namespace
