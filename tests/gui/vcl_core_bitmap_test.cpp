// Pictures drawn through the component layer's canvas: a bitmap starts transparent, shapes are
// filled and outlined as set, gradients blend, the placement is kept around Save and Restore,
// and a copy holds what was drawn when it was taken.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include "vcl/Graphics.h"

namespace {

// Draws on small bitmaps through their canvas and reads single pixels back to see where the paint
// went and in which colour. Each test sets the stroke and the fill first, as a shape takes the
// ones in force when it is drawn. The sampled pixels lie inside, outside or on the edge of the
// shape, so a wrong offset or size shows.
QColor At(const TBitmap& bitmap, int x, int y) {
  return bitmap.Image().pixelColor(x, y);
}

const TAlphaColor kRed{255, 0, 0};
const TAlphaColor kBlue{0, 0, 255};

// The rectangle is given by its edges, not by a size: {2, 2, 8, 8} fills pixels 2 to 7. Read as a
// width and height of 8 it would reach pixel 9, which must stay transparent.
TEST(Bitmap, StartsTransparentAndFillsAShapeWithTheFillAndNoOutline) {
  TBitmap bitmap(20, 10);
  EXPECT_EQ(bitmap.Width(), 20);
  EXPECT_EQ(bitmap.Height(), 10);
  EXPECT_EQ(At(bitmap, 4, 4).alpha(), 0);
  TCanvas* canvas = bitmap.Canvas();
  canvas->SetStroke({});
  canvas->SetFill(kRed);
  canvas->DrawRoundedRect({2, 2, 8, 8}, 0, 0);
  EXPECT_EQ(At(bitmap, 4, 4), QColor(255, 0, 0));
  EXPECT_EQ(At(bitmap, 1, 1).alpha(), 0);
  EXPECT_EQ(At(bitmap, 9, 4).alpha(), 0);
}

TEST(Bitmap, ACopyHoldsWhatWasDrawnWhenItWasTaken) {
  TBitmap bitmap(20, 10);
  bitmap.Canvas()->SetStroke({});
  bitmap.Canvas()->SetFill(kRed);
  bitmap.Canvas()->DrawRoundedRect({0, 0, 10, 10}, 0, 0);
  // Taken between the two drawings, so the red square must be in the copy and the blue one must
  // not.
  const TBitmap copy = bitmap;
  bitmap.Canvas()->SetStroke({});
  bitmap.Canvas()->SetFill(kBlue);
  bitmap.Canvas()->DrawRoundedRect({10, 0, 20, 10}, 0, 0);
  EXPECT_EQ(At(bitmap, 15, 5), QColor(0, 0, 255));
  EXPECT_EQ(At(copy, 15, 5).alpha(), 0);
  EXPECT_EQ(At(copy, 5, 5), QColor(255, 0, 0));
}

TEST(Bitmap, AnOutlineTakesTheStrokeAndATranslucentFillLetsThePictureShowThrough) {
  TBitmap bitmap(20, 20);
  TCanvas* canvas = bitmap.Canvas();
  // A stroke of 2 is centred on the edge at x = 4 and covers pixels 3 and 4, so pixel 4 is solid
  // blue even though the fill begins there too.
  canvas->SetStroke(kBlue, 2);
  canvas->SetFill(TAlphaColor{255, 0, 0, 128});
  canvas->DrawRoundedRect({4, 4, 16, 16}, 0, 0);
  EXPECT_EQ(At(bitmap, 4, 10), QColor(0, 0, 255));
  const QColor inside = At(bitmap, 10, 10);
  EXPECT_EQ(inside.red(), 255);
  EXPECT_NEAR(inside.alpha(), 128, 1);
}

// Sampled at pixel centres, black to white over 100 pixels gives about 0.055 * 255 = 14 at x = 5,
// 129 at x = 50 and 244 at x = 95. The bounds leave room for rounding.
TEST(Bitmap, ALinearGradientBlendsFromItsStartToItsEnd) {
  TBitmap bitmap(100, 4);
  TCanvas* canvas = bitmap.Canvas();
  canvas->SetStroke({});
  canvas->SetFill(TGradient::Linear({0, 0}, {100, 0}, {{0.0, {0, 0, 0}}, {1.0, {255, 255, 255}}}));
  canvas->DrawRoundedRect({0, 0, 100, 4}, 0, 0);
  const int left = At(bitmap, 5, 2).red();
  const int middle = At(bitmap, 50, 2).red();
  const int right = At(bitmap, 95, 2).red();
  EXPECT_LT(left, 30);
  EXPECT_NEAR(middle, 128, 6);
  EXPECT_GT(right, 225);
}

TEST(Bitmap, ARadialGradientFadesOutwardsFromItsCentre) {
  TBitmap bitmap(40, 40);
  TCanvas* canvas = bitmap.Canvas();
  canvas->SetStroke({});
  canvas->SetFill(TGradient::Radial({20, 20}, 20, {{0.0, {0, 0, 0, 255}}, {1.0, {0, 0, 0, 0}}}));
  canvas->DrawEllipse({20, 20}, 20, 20);
  EXPECT_GT(At(bitmap, 20, 20).alpha(), 240);
  // These pixels lie about 16 and 8 from the centre, so the outer one must be the fainter.
  EXPECT_LT(At(bitmap, 20, 36).alpha(), At(bitmap, 20, 28).alpha());
}

TEST(Bitmap, APathIsFilledWhereItWasMovedTo) {
  TPath square;
  square.MoveTo({0, 0});
  square.LineTo({8, 0});
  square.LineTo({8, 8});
  square.LineTo({0, 8});
  square.Close();
  TBitmap bitmap(30, 10);
  TCanvas* canvas = bitmap.Canvas();
  canvas->SetStroke({});
  canvas->SetFill(kRed);
  // Moved by (20, 1), the square covers x from 20 to 27 and y from 1 to 8, and nothing is drawn at
  // its old place.
  canvas->DrawPath(square.Translated(20, 1));
  EXPECT_EQ(At(bitmap, 24, 5), QColor(255, 0, 0));
  EXPECT_EQ(At(bitmap, 4, 4).alpha(), 0);
}

TEST(Bitmap, ThePlacementLastsUntilRestore) {
  TBitmap bitmap(30, 10);
  TCanvas* canvas = bitmap.Canvas();
  canvas->SetStroke({});
  canvas->Save();
  canvas->Translate({20, 0});
  canvas->SetFill(kRed);
  canvas->DrawRoundedRect({0, 0, 10, 10}, 0, 0);
  // Undoes the shift by 20, so the same rectangle lands at x = 0 the second time. The gap between
  // the two squares stays empty.
  canvas->Restore();
  canvas->SetFill(kBlue);
  canvas->DrawRoundedRect({0, 0, 10, 10}, 0, 0);
  EXPECT_EQ(At(bitmap, 25, 5), QColor(255, 0, 0));
  EXPECT_EQ(At(bitmap, 5, 5), QColor(0, 0, 255));
  EXPECT_EQ(At(bitmap, 15, 5).alpha(), 0);
}

TEST(Bitmap, ADarkerColourIsTheToolkitsDarkerShade) {
  const TAlphaColor blue{0x0A, 0x33, 0x80};
  const TAlphaColor darker = blue.Darker(130);
  const QColor expected = QColor(0x0A, 0x33, 0x80).darker(130);
  // Compared as the 8-bit pixel values it paints with.
  EXPECT_EQ(QColor(darker.R, darker.G, darker.B, darker.A).rgba(), expected.rgba());
  // Guards against both sides agreeing on an unchanged colour: a factor of 130 divides the
  // brightness by 1.3, taking blue from 128 to about 98.
  EXPECT_LT(darker.B, blue.B);
}

}  // namespace
