// How the components look: grabbed to PNG files under /tmp for a person to look at, and checked
// pixel by pixel where the look is exact.
#include <gtest/gtest.h>

#include <QImage>
#include <QTest>
#include <memory>

#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

namespace {

// Each test builds a small form in code, shows it, grabs it into an image and compares single
// pixels with the colours that fills, bevels and pictures should leave there. The grab is saved as
// a PNG before the first pixel check, so a failed comparison still leaves a picture to look at.
// Pixel positions count from the form's corner, so a control inside a panel is checked at its own
// offset plus those of its parents. Text has no exact pixels and is only searched for light ones
// through HasLightPixels.
constexpr TColor kBlue = 0x00CC8A00;
const QColor kShadow = ToQColor(clBtnShadow);
const QColor kHighlight = ToQColor(clBtnHighlight);

// The label becomes a child widget of the parent and is deleted with it, so callers keep the
// pointer only to set more properties.
TLabel* WhiteLabel(QWidget* parent, int left, int top, const std::string& caption, int height = -11,
                   TFontStyles style = 0) {
  auto* label = new TLabel(parent);
  label->SetBounds(left, top, 10, 14);
  label->Font()->SetColor(clWhite);
  label->Font()->SetHeight(height);
  label->Font()->SetStyle(style);
  label->SetCaption(caption);
  return label;
}

// QRect's bottom() and right() are the last row and column inside the rectangle, hence the <= in
// both loops. Lightness is the mean of the largest and smallest channel: kBlue with channels 0,
// 138 and 204 gives 102, well below 200, while white gives 255.
bool HasLightPixels(const QImage& image, const QRect& r) {
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x)
      if (image.pixelColor(x, y).lightness() > 200) return true;
  return false;
}

TEST(Look, BlueHeaderWithWhiteLabelsAndBevels) {
  TForm form(nullptr);
  form.SetClientWidth(300);
  form.SetClientHeight(140);
  form.SetColor(kBlue);
  auto* header = new TPanel(&form);
  header->SetBevelOuter(bvNone);
  header->SetParentColor(true);
  header->SetBounds(0, 0, 300, 111);
  header->SetAlign(alTop);
  header->Font()->SetColor(clWhite);
  auto* name = new TLabel(header);
  name->SetBounds(64, 8, 84, 14);
  name->SetCaption("Nazwa katalogu :");
  auto* share = new TLabel(header);
  share->SetBounds(64, 40, 81, 14);
  share->SetCaption("Katalog zajmuje :");
  auto* line = new TBevel(header);
  line->SetShape(bsBottomLine);
  // The header covers rows 0 to 110, so this strip takes rows 107 to 110 and its bottom line the
  // last two of them, 109 and 110.
  line->SetBounds(0, 107, 300, 4);
  line->SetAlign(alBottom);
  auto* block = new TPanel(header);
  block->SetBevelOuter(bvNone);
  block->SetParentColor(true);
  block->SetBounds(200, 0, 100, 107);
  block->SetAlign(alRight);
  auto* divider = new TBevel(block);
  divider->SetShape(bsLeftLine);
  // The block starts at x = 200, so the divider's left line falls on columns 200 and 201, and
  // column 202 is plain again.
  divider->SetBounds(0, 0, 9, 107);
  divider->SetAlign(alLeft);
  auto* value = new TLabel(block);
  value->SetBounds(16, 24, 38, 14);
  value->SetCaption("12,50 GB");
  auto* link = new TLabel(&form);
  link->SetBounds(16, 118, 57, 14);
  link->Font()->SetColor(clWhite);
  link->Font()->SetStyle(fsUnderline);
  link->SetCaption("o programie");
  form.FireCreate();
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  const QImage image = form.grab().toImage();
  image.save("/tmp/vcl1-look-header.png");

  const QColor blue = ToQColor(kBlue);
  EXPECT_EQ(image.pixelColor(5, 5), blue);
  EXPECT_EQ(image.pixelColor(250, 130), blue);
  // The sunken line under the header: dark, then white below it.
  EXPECT_EQ(image.pixelColor(30, 109), kShadow);
  EXPECT_EQ(image.pixelColor(30, 110), kHighlight);
  // The sunken line at the block's left edge: dark, then white right of it.
  EXPECT_EQ(image.pixelColor(200, 50), kShadow);
  EXPECT_EQ(image.pixelColor(201, 50), kHighlight);
  EXPECT_EQ(image.pixelColor(202, 50), blue);
  EXPECT_TRUE(HasLightPixels(image, QRect(64, 8, 60, 14)));
  EXPECT_TRUE(HasLightPixels(image, QRect(216, 24, 30, 14)));
  // An empty stretch of the header shows that the search does not find light pixels everywhere.
  EXPECT_FALSE(HasLightPixels(image, QRect(64, 60, 100, 40)));
}

TEST(Look, TranslucentInfoWindowWithRaisedAndLoweredBevels) {
  TForm form(nullptr);
  form.SetBorderStyle(bsNoneBorder);
  form.SetAlphaBlend(true);
  // The translucency belongs to the window and not to the grab: the fill is still expected below
  // as plain 0, 164, 242.
  form.SetAlphaBlendValue(190);
  form.SetClientWidth(182);
  form.SetClientHeight(123);
  form.SetColor(0x00F2A400);
  auto* panel = new TPanel(&form);
  panel->SetBounds(0, 0, 182, 123);
  panel->SetAlign(alClient);
  // Only the inner bevel is set; the raised outer ring checked below is what the panel has by
  // default.
  panel->SetBevelInner(bvLowered);
  panel->SetParentColor(true);
  auto* caption = WhiteLabel(panel, 16, 8, "Nazwa katalogu : ", -13);
  caption->SetTransparent(true);
  auto* name = WhiteLabel(panel, 24, 32, "Zdjęcia z wakacji", -13, fsBold);
  name->SetTransparent(true);
  WhiteLabel(panel, 16, 64, "Rozmiar :", -13);
  auto* size = WhiteLabel(panel, 24, 88, "1,25 GB (1 342 177 280 b)", -13, fsBold);
  size->SetTransparent(true);
  form.FireCreate();
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  const QImage image = form.grab().toImage();
  image.save("/tmp/vcl1-look-info.png");

  // Raised outer ring (white top-left, dark bottom-right), lowered inner ring inside it.
  EXPECT_EQ(image.pixelColor(50, 0), kHighlight);
  EXPECT_EQ(image.pixelColor(0, 50), kHighlight);
  // In a form of 182 by 123 the last column is 181 and the last row 122; the inner ring lies one
  // pixel further in, at 180 and 121.
  EXPECT_EQ(image.pixelColor(50, 122), kShadow);
  EXPECT_EQ(image.pixelColor(181, 50), kShadow);
  EXPECT_EQ(image.pixelColor(50, 1), kShadow);
  EXPECT_EQ(image.pixelColor(1, 50), kShadow);
  EXPECT_EQ(image.pixelColor(50, 121), kHighlight);
  EXPECT_EQ(image.pixelColor(180, 50), kHighlight);
  EXPECT_EQ(image.pixelColor(100, 50), QColor(0, 164, 242));
  EXPECT_TRUE(HasLightPixels(image, QRect(24, 32, 100, 16)));
}

TEST(Look, PicturesAndSplitter) {
  TForm form(nullptr);
  form.SetClientWidth(120);
  form.SetClientHeight(80);
  form.SetColor(kBlue);
  QImage picture(48, 22, QImage::Format_ARGB32);
  picture.fill(Qt::transparent);
  for (int x = 4; x < 44; ++x)
    for (int y = 4; y < 18; ++y) picture.setPixelColor(x, y, QColor(200, 200, 200));
  auto* image = new TImage(&form);
  image->SetBounds(8, 8, 10, 10);
  image->SetAutoSize(true);
  image->SetTransparent(true);
  image->SetPicture(TBitmap(picture));
  // The size is checked before the form is shown: auto size must act as soon as the picture is
  // set.
  EXPECT_EQ(image->Width(), 48);
  EXPECT_EQ(image->Height(), 22);
  // A picture without alpha: its bottom-left colour is the transparent one.
  QImage opaque(10, 10, QImage::Format_RGB32);
  opaque.fill(QColor(255, 0, 255));
  opaque.setPixelColor(5, 5, Qt::black);
  auto* keyed = new TImage(&form);
  keyed->SetBounds(70, 8, 10, 10);
  keyed->SetTransparent(true);
  keyed->SetPicture(TBitmap(opaque));
  auto* splitter = new TSplitter(&form);
  splitter->SetBounds(0, 40, 120, 3);
  splitter->SetAlign(alBottom);
  splitter->SetBeveled(true);
  form.FireCreate();
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  const QImage grabbed = form.grab().toImage();
  grabbed.save("/tmp/vcl1-look-pictures.png");
  const QColor blue = ToQColor(kBlue);
  EXPECT_EQ(grabbed.pixelColor(9, 9), blue);  // the picture's transparent corner
  // With the image at 8, 8 this is picture pixel 12, 12, inside the grey block that covers columns
  // 4 to 43 and rows 4 to 17.
  EXPECT_EQ(grabbed.pixelColor(20, 20), QColor(200, 200, 200));
  // This is pixel 1, 1 of the second picture, magenta like its bottom-left corner, so the form
  // must show through.
  EXPECT_EQ(grabbed.pixelColor(71, 9), blue);
  EXPECT_EQ(grabbed.pixelColor(75, 13), QColor(Qt::black));
  // The beveled splitter at the bottom: a groove between blue.
  EXPECT_EQ(grabbed.pixelColor(60, 77), kShadow);
  EXPECT_EQ(grabbed.pixelColor(60, 79), kHighlight);
}

}  // namespace
