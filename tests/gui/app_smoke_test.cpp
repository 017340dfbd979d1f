/*
 * Shows a bare widget and checks its visibility and width.
 */
#include <QWidget>
#include <gtest/gtest.h>

TEST(Offscreen, WidgetsCanBeShown) {
  QWidget w;
  w.resize(100, 50);
  w.show();
  EXPECT_TRUE(w.isVisible());
  EXPECT_EQ(w.width(), 100);
}
