// Golden images for drawing tests: a test draws into the back buffer and
// compares an exact crop with a committed 8-bit PCX (tests/ui/golden/NAME.pcx),
// pixel index by pixel index. On a mismatch the actual crop and a difference
// mask (255 where the pixels differ) are written to build/golden-out/.
// DV_UPDATE_GOLDENS=1 writes the goldens instead (review each one once).
#pragma once
#include <gtest/gtest.h>

#include <string>

namespace golden {

::testing::AssertionResult Matches(const std::string& name, int x, int y, int w, int h);
// build/golden-out/, made when missing: where tests leave pictures for people.
std::string out_dir();

}  // namespace golden

#define EXPECT_GOLDEN(name, x, y, w, h) EXPECT_TRUE(::golden::Matches(name, x, y, w, h))
