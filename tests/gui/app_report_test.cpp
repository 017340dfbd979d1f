#include "app_fixture.h"

namespace apptest {
namespace {

TEST_F(MainWindowTest, StartsInItsDirectoryWithSortedSubdirectoriesAndNothingMeasured) {
  const std::string dir = tree.Dir("drive/start");
  for (const char* name : {"b", "A", "C"}) tree.Dir(std::string("drive/start/") + name);
  tree.File("drive/start/file", 10);
  Start(dir);

  EXPECT_EQ(Form1->CurrentDirectory(), dir);
  EXPECT_EQ(Form1->Edit1->Text(), dir);
  EXPECT_EQ(ListEntries(), (std::vector<std::string>{"..", "A", "b", "C"}));
  EXPECT_EQ(Form1->ListBox1->ItemIndex(), 0);
  EXPECT_EQ(Form1->ComboBox1->ItemIndex(), 1);  // the tree's own drive
  for (TLabel* label : {Form1->Label8, Form1->Label9, Form1->Label10, Form1->Label11,
                        Form1->Label14, Form1->Label16, Form1->Label18}) {
    EXPECT_EQ(label->Caption(), "") << label->Name();
  }
  EXPECT_EQ(Form1->Series1->Count(), 0);
  EXPECT_TRUE(Form1->SubdirList().Count() == 0 && Form1->SizeTextList().Count() == 0);
}

TEST_F(MainWindowTest, ClickWithAutoMeasuresTheSelectedDirectory) {
  const std::string dir = tree.Dir("drive/start");
  tree.File("drive/start/target/f100", 100);
  tree.File("drive/start/target/x/f50", 50);
  Start(dir);

  ClickRow(1);
  EXPECT_EQ(Form1->ListBox1->ItemIndex(), 1);
  EXPECT_EQ(Form1->Label8->Caption(), dir + "target/");
  EXPECT_EQ(Form1->Label8->Hint(), dir + "target/");
  EXPECT_EQ(Form1->Label9->Caption(), "150.00 B");
  EXPECT_EQ(Form1->Label14->Caption(), "2");
  EXPECT_EQ(Form1->Label16->Caption(), "1");
  EXPECT_FALSE(Form1->Label10->Caption().empty());
  ASSERT_EQ(Form1->Series1->Count(), 2);
  EXPECT_EQ(Form1->Series1->PieValue(0), 150.0);
  EXPECT_EQ(Form1->Series1->Labels(0), "Rozmiar Katalogu ");
  EXPECT_EQ(Form1->Series1->Labels(1), "Reszta Dysku ");
  EXPECT_TRUE(Form1->SubdirList().Count() == 0 && Form1->SizeTextList().Count() == 0);
  EXPECT_TRUE(exceptions.empty());
}

}  // namespace
}  // namespace apptest
