// The bar info window: follows the mouse over the bar chart and names the bar under it.
#pragma once

#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

class TForm3 : public TForm {
 public:
  explicit TForm3(TApplication* Owner);

  TPanel* Panel1;
  TLabel* Label1;
  TLabel* Label2;
  TLabel* Label3;
  TLabel* Label4;

  void FormClick(TObject* Sender);
};

extern TForm3* Form3;
