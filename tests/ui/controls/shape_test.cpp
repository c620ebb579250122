/*
 * Renders a 20 x 10 shape and checks that the left edge and the bottom-right corner have the pen
 * colour while the middle has the opaque fill colour.
 */
#include "ui/controls/shape.h"

#include "ui/controls/control_test_util.h"

#include <gtest/gtest.h>

namespace tolvex::controls {
namespace {

TEST(ShapeTest, OutlineInPenColourAroundTheFill) {
  TShape shape;
  shape.resize(20, 10);
  shape.SetPenColor(12557695);
  shape.SetColor(style::RgbToWindows(0xFFFFFF));
  const QImage face = shape.Render();
  EXPECT_EQ(test::Opaque(face.pixel(0, 5)), test::Rgb(12557695));
  EXPECT_EQ(test::Opaque(face.pixel(19, 9)), test::Rgb(12557695));
  EXPECT_EQ(test::Opaque(face.pixel(10, 5)), 0xFFFFFFFFu);
}

}  // namespace
}  // namespace tolvex::controls
