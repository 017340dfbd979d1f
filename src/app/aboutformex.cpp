/*
 * Builds a small borderless, translucent window entirely in its constructor, then reacts to clicks
 * and pointer moves. Texts sit on a panel as large as the client area. A click on the form, panel
 * or a plain caption sets the modal result, while the two yellow labels open a mail or web link
 * instead and are underlined under the pointer.
 */
#include "app/aboutformex.h"

#include "app/FormDesign.h"
#include "app/Version.h"
#include "platform/Clock.h"
#include "platform/Shell.h"
#include "vcl/Translation.h"

TForm2* Form2 = nullptr;

namespace {

// Half of the 314 client width; a label 100 wide gets Left 157 - 50 = 107.
constexpr int kMiddle = 157;  // the labels are centred on the window's middle line

// The text is translated with %1 still in it, so the lookup key stays the same from year to year.
std::string CopyrightLine() {
  return WithArgs(Translate("TForm2", "Copyright © %1 Zespół Varnelo"),
                  {std::to_string(platform::CurrentYear())});
}

}  // namespace

TForm2::TForm2(TApplication* Owner) : TForm(Owner) {
  SetName("Form2");
  SetCaption(Translate("TForm2", "o programie"));
  SetBorderStyle(bsNoneBorder);
  SetAlphaBlend(true);
  SetAlphaBlendValue(190);
  SetClientWidth(314);
  SetClientHeight(224);
  SetPosition(poOwnerFormCenter);
  SetColor(kWindowBlue);
  OnClick = [this](TObject* s) { FormClick(s); };

  Panel1 = MakeWindowFrame(this, 314, 224);
  Panel1->OnClick = [this](TObject* s) { FormClick(s); };

  // Centred on the middle line, in the width their text takes.
  const auto make = [this](const char* name, int top, int height, const std::string& text,
                           int fontHeight, TColor color, TFontStyles style) {
    TLabel* label = MakeLabel(Panel1, name, 0, top, 0, height, text);
    label->SetTransparent(true);
    // The font must be set before Width() is read below, since the text's width depends on it.
    SetDesignFont(label->Font(), "Verdana", fontHeight, color, style);
    label->SetLeft(kMiddle - label->Width() / 2);
    return label;
  };
  Label6 = make("Label6", 192, 13, CopyrightLine(), -11, clWhite, 0);
  Label5 = make("Label5", 144, 14, VARNELO_HOMEPAGE, -12, clYellow, 0);
  Label4 = make("Label4", 96, 14, VARNELO_AUTHOR_MAIL, -12, clYellow, 0);
  Label3 = make("Label3", 80, 14, Translate("TForm2", "Zespół Varnelo"), -12, clWhite, 0);
  Label2 = make("Label2", 56, 14, Translate("TForm2", "Autor programu :"), -12, clWhite, 0);
  Label1 = make("Label1", 16, 23, kProgramCaption, -19, clWhite, fsBold);
  Label7 = make("Label7", 128, 14, Translate("TForm2", "Opis programu :"), -12, clWhite, 0);

  for (TLabel* link : {Label4, Label5}) {
    link->SetCursor(crHandPoint);
    link->OnMouseEnter = [this](TObject* s) { Label4MouseEnter(s); };
    link->OnMouseLeave = [this](TObject* s) { Label4MouseLeave(s); };
  }
  Label4->OnClick = [this](TObject* s) { Label4Click(s); };
  Label5->OnClick = [this](TObject* s) { Label5Click(s); };
  // The panel's handler does not cover its labels, so each plain caption gets the closing click
  // itself.
  for (TLabel* caption : {Label1, Label2, Label3, Label6, Label7}) {
    caption->OnClick = [this](TObject* s) { FormClick(s); };
  }
}

std::string TForm2::MailLink() {
  return std::string("mailto:") + VARNELO_AUTHOR_MAIL + "?subject=temacik";
}

std::string TForm2::WebLink() {
  return std::string("http://") + VARNELO_HOMEPAGE;
}

// Setting a modal result ends the ShowModal loop that displays the window.
void TForm2::FormClick(TObject* /*Sender*/) {
  SetModalResult(mrCancel);
}

void TForm2::Label4Click(TObject* /*Sender*/) {
  platform::OpenLink(MailLink());
}

void TForm2::Label5Click(TObject* /*Sender*/) {
  platform::OpenLink(WebLink());
}

// Both links share this handler, so Sender tells which one to underline.
void TForm2::Label4MouseEnter(TObject* Sender) {
  if (auto* label = dynamic_cast<TLabel*>(Sender)) label->Font()->SetStyle(fsUnderline);
}

void TForm2::Label4MouseLeave(TObject* Sender) {
  // Style 0 is what both links were created with.
  if (auto* label = dynamic_cast<TLabel*>(Sender)) label->Font()->SetStyle(0);
}
