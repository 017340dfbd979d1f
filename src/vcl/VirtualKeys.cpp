/*
 * Translates key codes in both directions and turns Qt modifiers into shift flags. Letters, digits
 * and function keys are computed by offset from the start of their range; the rest are looked up
 * in one table that both directions share. Two Qt keys are folded in on the way to a virtual key
 * only, so Enter comes back as Return and Backtab as Tab.
 */
#include "vcl/VirtualKeys.h"

#include <array>
#include <utility>

namespace {

// Keys whose virtual key is not a letter, a digit or a function key.
constexpr std::array<std::pair<unsigned short, int>, 25> kNamedKeys = {{
    {8, Qt::Key_Backspace},    {9, Qt::Key_Tab},       {VK_RETURN, Qt::Key_Return},
    {16, Qt::Key_Shift},       {17, Qt::Key_Control},  {18, Qt::Key_Alt},
    {19, Qt::Key_Pause},       {20, Qt::Key_CapsLock}, {27, Qt::Key_Escape},
    {32, Qt::Key_Space},       {33, Qt::Key_PageUp},   {34, Qt::Key_PageDown},
    {35, Qt::Key_End},         {36, Qt::Key_Home},     {37, Qt::Key_Left},
    {38, Qt::Key_Up},          {39, Qt::Key_Right},    {40, Qt::Key_Down},
    {44, Qt::Key_Print},       {45, Qt::Key_Insert},   {46, Qt::Key_Delete},
    {91, Qt::Key_Meta},        {93, Qt::Key_Menu},     {144, Qt::Key_NumLock},
    {145, Qt::Key_ScrollLock},
}};

// With 24 keys the range runs from 0x70 to 0x87; F5, for example, is 0x70 + 4 = 0x74.
constexpr unsigned short kVkF1 = 0x70;
constexpr int kFunctionKeys = 24;

}  // namespace

unsigned short VirtualKeyFromQtKey(int key) {
  if (key >= Qt::Key_A && key <= Qt::Key_Z)
    return static_cast<unsigned short>('A' + key - Qt::Key_A);
  if (key >= Qt::Key_0 && key <= Qt::Key_9)
    return static_cast<unsigned short>('0' + key - Qt::Key_0);
  if (key >= Qt::Key_F1 && key < Qt::Key_F1 + kFunctionKeys)
    return static_cast<unsigned short>(kVkF1 + key - Qt::Key_F1);
  // This key and Backtab stay out of the table, which keeps one Qt key per virtual key for the
  // reverse lookup.
  if (key == Qt::Key_Enter) return VK_RETURN;  // the keypad's Enter
  if (key == Qt::Key_Backtab) return 9;        // Shift+Tab
  for (const auto& [virtualKey, qtKey] : kNamedKeys)
    if (qtKey == key) return virtualKey;
  return 0;
}

int QtKeyFromVirtualKey(unsigned short virtualKey) {
  if (virtualKey >= 'A' && virtualKey <= 'Z') return Qt::Key_A + (virtualKey - 'A');
  if (virtualKey >= '0' && virtualKey <= '9') return Qt::Key_0 + (virtualKey - '0');
  if (virtualKey >= kVkF1 && virtualKey < kVkF1 + kFunctionKeys)
    return Qt::Key_F1 + (virtualKey - kVkF1);
  for (const auto& [named, qtKey] : kNamedKeys)
    if (named == virtualKey) return qtKey;
  return 0;
}

// Flags combine, so Ctrl+Shift sets both; modifiers other than these three are dropped.
TShiftState ShiftStateFromQt(Qt::KeyboardModifiers modifiers) {
  TShiftState state = 0;
  if (modifiers & Qt::ShiftModifier) state |= ssShift;
  if (modifiers & Qt::ControlModifier) state |= ssCtrl;
  if (modifiers & Qt::AltModifier) state |= ssAlt;
  return state;
}
