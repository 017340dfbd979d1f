// The About window: title, author, contact links and copyright, closed by a click.
#pragma once

#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

class TForm2 : public TForm {
 public:
  explicit TForm2(TApplication* Owner);

  TPanel* Panel1;
  TLabel* Label6;
  TLabel* Label5;
  TLabel* Label4;
  TLabel* Label3;
  TLabel* Label2;
  TLabel* Label1;
  TLabel* Label7;

  void FormClick(TObject* Sender);
  void Label4Click(TObject* Sender);
  void Label5Click(TObject* Sender);
  void Label4MouseEnter(TObject* Sender);
  void Label4MouseLeave(TObject* Sender);

  // The links the two yellow labels open.
  static std::string MailLink();
  static std::string WebLink();
};

extern TForm2* Form2;
