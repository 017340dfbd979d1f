// Windows virtual key codes, the key numbers that the program's key handlers and menu
// shortcuts are written in, and their Qt counterparts.
#pragma once

#include <Qt>

#include "vcl/Classes.h"

// Enter, Return or the keypad's Enter.
constexpr unsigned short VK_RETURN = 13;

// The virtual key of a Qt key (Enter and Return are both 13), or 0 for a key without one.
unsigned short VirtualKeyFromQtKey(int key);
// The Qt key of a virtual key, or 0 for one without a Qt key.
int QtKeyFromVirtualKey(unsigned short virtualKey);
TShiftState ShiftStateFromQt(Qt::KeyboardModifiers modifiers);
