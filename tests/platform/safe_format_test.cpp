#include <gtest/gtest.h>

#include "platform/safe_format.h"

namespace {

TEST(SafeFormat, FillsOnlyTheExpectedConversions) {
  struct Case {
    const char* format;
    std::string want;
  };
  // No values: every "%" stands as it is, "%%" is one "%".
  for (const Case& c : {Case{"plain", "plain"}, Case{"100%", "100%"}, Case{"%d %s %n %x", "%d %s %n %x"},
                        Case{"50%% off", "50% off"}, Case{"%%%", "%%"}, Case{"%", "%"}, Case{"%*d", "%*d"}})
    EXPECT_EQ(dv::SafeFormat(c.format), c.want) << c.format;

  EXPECT_EQ(dv::SafeFormat("%d gold", {12}), "12 gold");
  EXPECT_EQ(dv::SafeFormat("%s holds %d%%", {"Anuire", 7}), "Anuire holds 7%");
  EXPECT_EQ(dv::SafeFormat("%03d|%-4s|%5.1f|%x|%c", {7, "ab", 2.25, 255, 65}), "007|ab  |  2.2|ff|A");
  EXPECT_EQ(dv::SafeFormat("%ld %lu %hd", {5L, 6UL, 7}), "5 6 7");
  // A conversion whose value does not fit its kind stays as it is and the
  // value waits for the next one that does.
  EXPECT_EQ(dv::SafeFormat("%s then %d", {3}), "%s then 3");
  EXPECT_EQ(dv::SafeFormat("%d %d %d", {1, 2}), "1 2 %d");
  EXPECT_EQ(dv::SafeFormat("%n%p", {1}), "%n%p");
  EXPECT_EQ(dv::SafeFormat("%s", {static_cast<const char*>(nullptr)}), "(null)");
  // Widths and precisions beyond three digits are not taken.
  EXPECT_EQ(dv::SafeFormat("%9999d", {1}), "%9999d");
  EXPECT_EQ(dv::SafeFormat("%.5000s", {"x"}), "%.5000s");
  EXPECT_EQ(dv::SafeFormat("%999d", {1}).size(), 999u);
  const std::string longer(5000, 'y');
  EXPECT_EQ(dv::SafeFormat("<%s>", {longer}), "<" + longer + ">");
  EXPECT_EQ(dv::SafeFormat("<%.3s>", {longer}), "<yyy>");
}

TEST(SafeFormat, BufferFormCutsAndTerminates) {
  char buf[6];
  EXPECT_EQ(dv::SafeFormat(buf, sizeof buf, "%d%%", {123456}), 5u);
  EXPECT_STREQ(buf, "12345");
  EXPECT_EQ(dv::SafeFormat(buf, 0, "abc"), 0u);
}

}  // namespace
