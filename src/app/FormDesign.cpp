/*
 * Applies font settings in place and builds the labels and the client-filling panel that the
 * windows share. Both makers create their control through NewComponent and return the pointer, so
 * a caller can go on setting it up.
 */
#include "app/FormDesign.h"

void SetDesignFont(TFont* font, const std::string& face, int height, TColor color,
                   TFontStyles style) {
  font->SetName(face);
  font->SetCharset(EASTEUROPE_CHARSET);
  font->SetHeight(height);
  font->SetColor(color);
  font->SetStyle(style);
}

TLabel* MakeLabel(TControl* parent, const char* name, int left, int top, int width, int height,
                  const std::string& caption, bool autoSize) {
  auto* label = NewComponent<TLabel>(parent);
  label->SetName(name);
  label->SetAutoSize(autoSize);
  label->SetBounds(left, top, width, height);
  label->SetCaption(caption);
  return label;
}

TPanel* MakeWindowFrame(TForm* form, int width, int height) {
  auto* frame = NewComponent<TPanel>(form);
  frame->SetName("Panel1");
  frame->SetBounds(0, 0, width, height);
  // alClient makes the frame follow the form's client area, so the bounds above are only its
  // starting size.
  frame->SetAlign(alClient);
  frame->SetBevelInner(bvLowered);
  frame->SetParentColor(true);
  return frame;
}
