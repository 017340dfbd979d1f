#include "app/trelkin__.h"

TForm3* Form3 = nullptr;

namespace {

constexpr TColor kInfoBlue = 15901696;  // 0x00F2A400, RGB(0,164,242)

TLabel* MakeInfoLabel(TPanel* parent, const char* name, int left, int top,
                      const std::string& caption, TFontStyles style, bool transparent) {
  auto* label = new TLabel(parent);
  label->SetName(name);
  label->SetBounds(left, top, 0, 16);
  label->Font()->SetName("Arial");
  label->Font()->SetCharset(EASTEUROPE_CHARSET);
  label->Font()->SetHeight(-13);
  label->Font()->SetColor(clWhite);
  label->Font()->SetStyle(style);
  label->SetTransparent(transparent);
  label->SetCaption(caption);
  return label;
}

}  // namespace

TForm3::TForm3(TApplication* Owner) : TForm(Owner) {
  SetName("Form3");
  SetCaption("info");
  SetBorderStyle(bsNoneBorder);
  SetAlphaBlend(true);
  SetAlphaBlendValue(190);
  SetLeft(449);
  SetTop(139);
  SetClientWidth(182);
  SetClientHeight(123);
  SetColor(kInfoBlue);
  Font()->SetName("Arial");
  Font()->SetCharset(EASTEUROPE_CHARSET);
  Font()->SetHeight(-13);
  Font()->SetColor(clWindowText);
  OnClick = [this](TObject* s) { FormClick(s); };

  Panel1 = new TPanel(this);
  Panel1->SetName("Panel1");
  Panel1->SetBounds(0, 0, 182, 123);
  Panel1->SetAlign(alClient);
  Panel1->SetBevelInner(bvLowered);
  Panel1->SetParentColor(true);
  Panel1->OnClick = [this](TObject* s) { FormClick(s); };

  Label1 = MakeInfoLabel(Panel1, "Label1", 16, 8, "Nazwa katalogu : ", 0, true);
  Label2 = MakeInfoLabel(Panel1, "Label2", 24, 32, "Label2", fsBold, true);
  Label3 = MakeInfoLabel(Panel1, "Label3", 16, 64, "Rozmiar :", 0, false);
  Label3->SetParentColor(true);
  Label4 = MakeInfoLabel(Panel1, "Label4", 24, 88, "Label2", fsBold, true);
  // Screen readers read each value under the caption above it.
  Label1->SetFocusControl(Label2);
  Label3->SetFocusControl(Label4);
}

void TForm3::FormClick(TObject* /*Sender*/) {
  Close();
}
