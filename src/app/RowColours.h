// The colours of the owner-drawn list rows: the stripe of every other row and the highlight.
#pragma once

#include "vcl/Graphics.h"

// The light blue behind a selected list row, RGB(215, 234, 255).
constexpr TColor kRowHighlight = 0x00FFEAD7;

// Every other row is drawn 6 steps darker in each channel; a channel below 6 wraps to 250..255.
constexpr TColor Stripe(TColor color) {
  const auto channel = [color](int shift) { return (((color >> shift) & 0xFF) + 250) % 256; };
  return channel(0) | (channel(8) << 8) | (channel(16) << 16);
}
