/*
 * Builds a small borderless, translucent window holding two captions, each above a bold value
 * label, and closes it on a click. The constructor does all the set-up, and a shared helper gives
 * the labels their white font.
 */
#include "app/trelkin__.h"

#include "app/FormDesign.h"
#include "vcl/Translation.h"

// Null until main creates it, after Form1 exists and the command line has been applied, so earlier
// code must not dereference it.
TForm3* Form3 = nullptr;

namespace {

// TColor keeps red in the low byte: 0xF2 is blue 242, 0xA4 green 164, 0x00 red.
constexpr TColor kInfoBlue = 15901696;  // 0x00F2A400, RGB(0,164,242)

void SetInfoFont(TFont* font, TColor color, TFontStyles style = 0) {
  SetDesignFont(font, "Arial", -13, color, style);
}

TLabel* MakeInfoLabel(TPanel* parent, const char* name, int left, int top,
                      const std::string& caption, TFontStyles style, bool transparent) {
  TLabel* label = MakeLabel(parent, name, left, top, 0, 16, caption);
  SetInfoFont(label->Font(), clWhite, style);
  label->SetTransparent(transparent);
  return label;
}

}  // namespace

TForm3::TForm3(TApplication* Owner) : TForm(Owner) {
  SetName("Form3");
  SetCaption(Translate("TForm3", "info"));
  SetBorderStyle(bsNoneBorder);
  SetToolWindow(true);  // shown beside the cursor, the keyboard stays in the main window
  SetAlphaBlend(true);
  // Out of 255, so about 75% opaque.
  SetAlphaBlendValue(190);
  SetLeft(449);
  SetTop(139);
  SetClientWidth(182);
  SetClientHeight(123);
  SetColor(kInfoBlue);
  SetInfoFont(Font(), clWindowText);
  OnClick = [this](TObject* s) { FormClick(s); };

  Panel1 = MakeWindowFrame(this, 182, 123);
  // The panel has the client area's full size and would take the clicks meant for the form, so it
  // needs the same handler.
  Panel1->OnClick = [this](TObject* s) { FormClick(s); };

  Label1 =
      MakeInfoLabel(Panel1, "Label1", 16, 8, Translate("TForm3", "Nazwa katalogu : "), 0, true);
  Label2 = MakeInfoLabel(Panel1, "Label2", 24, 32, "Label2", fsBold, true);
  Label3 = MakeInfoLabel(Panel1, "Label3", 16, 64, Translate("TForm3", "Rozmiar :"), 0, false);
  // Not transparent, so it takes the panel's colour to blend in.
  Label3->SetParentColor(true);
  Label4 = MakeInfoLabel(Panel1, "Label4", 24, 88, "Label2", fsBold, true);
  // Screen readers read each value under the caption above it.
  Label1->SetFocusControl(Label2);
  Label3->SetFocusControl(Label4);
}

void TForm3::FormClick(TObject* /*Sender*/) {
  Close();
}
