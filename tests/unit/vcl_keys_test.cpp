// The key numbers the program's handlers and menu shortcuts are written in.
#include <gtest/gtest.h>

#include "vcl/Menus.h"
#include "vcl/VirtualKeys.h"

namespace {

TEST(ShortCut, CarriesTheKeyInTheLowByteAndEachModifierInItsOwnBit) {
  struct Case {
    unsigned short Key;
    TShiftState Shift;
    TShortCut Expected;
  };
  const Case cases[] = {
      {'D', ssCtrl, 16452},  // Ctrl+D, as the size report's menu item has it
      {'D', 0, 'D'},
      {'D', ssShift, 0x2044},
      {'D', ssAlt, 0x8044},
      {'D', ssShift | ssCtrl | ssAlt, 0xE044},
      {VK_RETURN, ssCtrl, 0x400D},
      // Mouse buttons are no part of a shortcut.
      {'D', ssCtrl | ssLeft | ssRight | ssMiddle | ssDouble, 16452},
  };
  for (const Case& c : cases) EXPECT_EQ(ShortCut(c.Key, c.Shift), c.Expected) << c.Key;
}

TEST(VirtualKeys, EnterReturnAndTheKeypadsEnterAreAllTheReturnKey) {
  EXPECT_EQ(VK_RETURN, 13);
  EXPECT_EQ(VirtualKeyFromQtKey(Qt::Key_Return), VK_RETURN);
  EXPECT_EQ(VirtualKeyFromQtKey(Qt::Key_Enter), VK_RETURN);
  EXPECT_EQ(QtKeyFromVirtualKey(VK_RETURN), Qt::Key_Return);
}

}  // namespace
