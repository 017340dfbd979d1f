// The About window: opened modally by "o programie", centred over the main window, links handed
// to the desktop, underlined on hover, closed by a click anywhere but on a link.
#include <QEnterEvent>
#include <QTimer>

#include <functional>

#include "app/aboutformex.h"
#include "gui/app_panes_support.h"
#include "platform/Shell.h"

namespace apptest {
namespace {

class AboutTest : public PanesTest {
 protected:
  void SetUp() override {
    PanesTest::SetUp();
    platform::SetLinkOpener([this](const std::string& link) { links.push_back(link); });
    Start(tree.Dir("drive/start"));
  }
  void TearDown() override {
    platform::SetLinkOpener({});
    PanesTest::TearDown();
  }

  // Clicks "o programie" and runs `inside` in the About window's modal loop. Returns whether
  // `inside` left the window open (it is then closed here, so the test goes on).
  bool WhileOpen(const std::function<void(TForm2*)>& inside) {
    bool ran = false;
    bool leftOpen = false;
    QTimer::singleShot(0, [&] {
      ran = true;
      if (Form2 == nullptr || !Form2->isVisible()) {
        ADD_FAILURE() << "the About window is not open";
        return;
      }
      inside(Form2);
      QApplication::processEvents();
      // A click that closes the window gives it a modal result; the loop ends after this.
      if (Form2 != nullptr && Form2->ModalResult() == mrNone) {
        leftOpen = true;
        Form2->SetModalResult(mrCancel);
      }
    });
    QTest::mouseClick(Form1->Label12, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(ran) << "the About window did not open modally";
    EXPECT_EQ(Form2, nullptr) << "Form2 still refers to a closed window";
    return leftOpen;
  }

  // The mouse moves onto a label and off it again, to an empty place of the window.
  static void Enter(TLabel* label) {
    QTest::mouseMove(label->window()->windowHandle(), QPoint(20, 170));
    QTest::mouseMove(label->window()->windowHandle(),
                     label->mapTo(label->window(), QPoint(3, label->height() / 2)));
    QApplication::processEvents();
  }
  static void Leave(TLabel* label) {
    QTest::mouseMove(label->window()->windowHandle(), QPoint(20, 170));
    QApplication::processEvents();
  }
  static bool Underlined(TLabel* label) {
    return (label->Font()->Style() & fsUnderline) != 0 && label->font().underline();
  }
  static void Click(QWidget* widget) {
    QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(3, widget->height() / 2));
    QApplication::processEvents();
  }

  std::vector<std::string> links;
};

TEST_F(AboutTest, OpensCentredOverTheMainWindow) {
  const struct {
    QPoint MainAt;
    QPoint Expected;  // (-1, -1): centred
  } cases[] = {
      {{192, 114}, {-1, -1}}, {{40, 30}, {-1, -1}},
      {{-300, 60}, {0, -1}},   // too far left: raised to the desktop's left edge
      {{100, -200}, {-1, 0}},  // too far up
      {{-400, -300}, {0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.MainAt.x() << "," << c.MainAt.y());
    Form1->move(c.MainAt);
    QApplication::processEvents();
    const int centredLeft = Form1->Left() + (Form1->Width() - 314) / 2;
    const int centredTop = Form1->Top() + (Form1->Height() - 224) / 2;
    const QPoint expected(c.Expected.x() < 0 ? centredLeft : c.Expected.x(),
                          c.Expected.y() < 0 ? centredTop : c.Expected.y());
    if (c.Expected.x() == 0) {
      ASSERT_LT(centredLeft, 0);
    }
    if (c.Expected.y() == 0) {
      ASSERT_LT(centredTop, 0);
    }
    WhileOpen([&](TForm2* about) {
      EXPECT_EQ(QPoint(about->Left(), about->Top()), expected);
      EXPECT_EQ(about->pos(), expected);
      EXPECT_EQ(about->size(), QSize(314, 224));
      EXPECT_EQ(about->BorderStyle(), bsNoneBorder);
      EXPECT_DOUBLE_EQ(about->windowOpacity(), 190 / 255.0);
      EXPECT_TRUE(about->isModal());
      Click(about->Label1);
    });
  }
}

TEST_F(AboutTest, LabelsAreCentredOnTheMiddleLineInTheirOrder) {
  WhileOpen([](TForm2* about) {
    TLabel* const fromTop[] = {about->Label1, about->Label2, about->Label3, about->Label4,
                               about->Label7, about->Label5, about->Label6};
    for (TLabel* label : fromTop) {
      EXPECT_NEAR(label->Left() + label->Width() / 2.0, 157, 1.0) << label->Name();
      EXPECT_EQ(label->Width(), label->TextWidth(label->Caption())) << label->Name();
    }
    for (std::size_t i = 1; i < std::size(fromTop); ++i) {
      EXPECT_LT(fromTop[i - 1]->Top() + fromTop[i - 1]->Height(), fromTop[i]->Top())
          << fromTop[i]->Name();
    }
    EXPECT_EQ(about->Label1->Caption(), kExpectedCaption);
    EXPECT_EQ(about->Label2->Caption(), "Autor programu :");
    EXPECT_EQ(about->Label7->Caption(), "Opis programu :");
    EXPECT_EQ(about->Label4->Caption(), VARNELO_AUTHOR_MAIL);
    EXPECT_EQ(about->Label5->Caption(), VARNELO_HOMEPAGE);
    Click(about->Label2);
  });
}

TEST_F(AboutTest, LinksGoToTheOpenerAndLeaveTheWindowOpen) {
  const bool leftOpen = WhileOpen([](TForm2* about) {
    Click(about->Label4);
    EXPECT_EQ(about->ModalResult(), mrNone);
    Click(about->Label5);
    EXPECT_EQ(about->ModalResult(), mrNone);
    EXPECT_TRUE(about->isVisible());
  });
  EXPECT_TRUE(leftOpen);
  EXPECT_EQ(links, (std::vector<std::string>{
                       std::string("mailto:") + VARNELO_AUTHOR_MAIL + "?subject=temacik",
                       std::string("http://") + VARNELO_HOMEPAGE}));
  EXPECT_EQ(links.front(), "mailto:zespol@example.org?subject=temacik");
  EXPECT_EQ(links.back(), "http://www.example.org/varnelo");
}

TEST_F(AboutTest, ALinkIsUnderlinedWhileTheMouseIsOnIt) {
  WhileOpen([](TForm2* about) {
    for (TLabel* link : {about->Label4, about->Label5}) {
      SCOPED_TRACE(link->Name());
      EXPECT_EQ(link->Cursor(), crHandPoint);
      EXPECT_FALSE(Underlined(link));
      const QFont plain = link->font();
      Enter(link);
      EXPECT_TRUE(Underlined(link));
      EXPECT_EQ(link->Font()->Style(), fsUnderline);
      // Face, size and colour stay.
      EXPECT_EQ(link->font().family(), plain.family());
      EXPECT_EQ(link->font().pixelSize(), plain.pixelSize());
      EXPECT_EQ(link->Font()->Color(), clYellow);
      Leave(link);
      EXPECT_FALSE(Underlined(link));
      EXPECT_EQ(link->Font()->Style(), 0u);
    }
    // The other link is not touched by the first one's hover.
    Enter(about->Label4);
    EXPECT_FALSE(Underlined(about->Label5));
    Click(about->Label3);
  });
}

TEST_F(AboutTest, EveryClickButOnALinkClosesIt) {
  const std::vector<std::pair<const char*, std::function<QWidget*(TForm2*)>>> targets = {
      {"title", [](TForm2* f) { return f->Label1; }},
      {"Autor programu", [](TForm2* f) { return f->Label2; }},
      {"author's name", [](TForm2* f) { return f->Label3; }},
      {"copyright", [](TForm2* f) { return f->Label6; }},
      {"Opis programu", [](TForm2* f) { return f->Label7; }},
  };
  for (const auto& [what, target] : targets) {
    SCOPED_TRACE(what);
    EXPECT_FALSE(WhileOpen([&](TForm2* about) { Click(target(about)); }));
  }
  // The empty panel, away from every label.
  EXPECT_FALSE(WhileOpen([](TForm2* about) {
    QTest::mouseClick(about->Panel1, Qt::LeftButton, {}, QPoint(20, 170));
  }));
  EXPECT_TRUE(links.empty());
  // The main window takes input again.
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(AboutTest, EveryOpeningStartsFresh) {
  WhileOpen([](TForm2* about) {
    Enter(about->Label4);
    ASSERT_TRUE(Underlined(about->Label4));
    Click(about->Label1);  // closed while the link is underlined
  });
  Form1->move(Form1->x() + 50, Form1->y() + 20);
  QApplication::processEvents();
  WhileOpen([](TForm2* about) {
    EXPECT_FALSE(Underlined(about->Label4));
    EXPECT_EQ(about->Left(), Form1->Left() + (Form1->Width() - 314) / 2);
    EXPECT_EQ(about->Top(), Form1->Top() + (Form1->Height() - 224) / 2);
    Click(about->Label1);
  });
}

}  // namespace
}  // namespace apptest
