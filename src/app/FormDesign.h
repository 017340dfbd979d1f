// The design settings the program's three windows share: the window blue, the fonts of their
// texts, the labels that carry them and the frame of the borderless windows.
#pragma once

#include <string>

#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/Graphics.h"
#include "vcl/StdCtrls.h"

// The colour of the main window, its panels and the About window: 0x00CC8A00, RGB(0, 138, 204).
constexpr TColor kWindowBlue = 13404672;

// Gives `font` a design's face in the East European character set, its height (negative:
// pixels), colour and style.
void SetDesignFont(TFont* font, const std::string& face, int height, TColor color,
                   TFontStyles style = 0);

// A label at (left, top) showing `caption`. Auto-sized (the default) it fits its caption in its
// font whatever `width` and `height` say; otherwise it keeps them and cuts the text.
TLabel* MakeLabel(TControl* parent, const char* name, int left, int top, int width, int height,
                  const std::string& caption, bool autoSize = true);

// The lowered frame that fills a borderless window (the About window, the bar info window).
TPanel* MakeWindowFrame(TForm* form, int width, int height);
