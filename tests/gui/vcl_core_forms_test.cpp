// Forms, the application object, the screen and splitters dragged by the mouse.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <memory>

#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

namespace {

// An application object of the test's own, standing in for the global one while it lives.
class LocalApplication {
 public:
  // Members are initialised in declaration order, so app is already built when saved_ reads the
  // global pointer and the body replaces it.
  LocalApplication() : saved_(Application) { Application = &app; }
  // A destructor's body runs before its members are destroyed, so the global pointer has left app
  // before app goes away.
  ~LocalApplication() { Application = saved_; }
  TApplication app;

 private:
  TApplication* saved_;
};

TEST(Application, FirstCreatedFormIsTheMainFormAndCreationRunsAfterConstruction) {
  LocalApplication local;
  struct Main : TForm {
    explicit Main(TApplication* owner) : TForm(owner) {
      auto* panel = new TPanel(this);
      panel->SetBounds(0, 0, 100, 50);
      panel->SetAlign(alClient);
      panelWidthSeenInConstructor = panel->Width();
      // The handler captures only the form, so it looks the panel up again among the form's
      // children.
      OnCreate = [this](TObject*) { widthSeenByCreate = Widget()->findChild<TPanel*>()->Width(); };
      // The width is set last, after the panel was measured at 100. The panel fills the client
      // area only once the layout runs, so OnCreate sees 300.
      SetClientWidth(300);
    }
    int panelWidthSeenInConstructor = -1;
    int widthSeenByCreate = -1;
  };
  Main* main = nullptr;
  TForm* second = nullptr;
  local.app.CreateForm(main);
  local.app.CreateForm(second);
  EXPECT_EQ(local.app.MainForm(), main);
  EXPECT_EQ(local.app.Forms().size(), 2u);
  EXPECT_EQ(main->panelWidthSeenInConstructor, 100);  // the layout is not aligned yet
  EXPECT_EQ(main->widthSeenByCreate, 300);            // but it is when OnCreate runs
  EXPECT_FALSE(second->Visible());
  // Deleting a form directly also takes it off the application's list, which goes from 2 to 1.
  delete second;
  EXPECT_EQ(local.app.Forms().size(), 1u);
}

TEST(Application, RunShowsTheMainFormUntilItClosesThenDeletesTheForms) {
  LocalApplication local;
  TForm* main = nullptr;
  TForm* info = nullptr;
  local.app.CreateForm(main);
  local.app.CreateForm(info);
  // A QPointer turns null when its object is destroyed, so the checks after Run() need not touch
  // the raw pointers, which dangle by then.
  QPointer<TForm> mainAlive(main);
  QPointer<TForm> infoAlive(info);
  // Both flags start at the opposite of the expected value, so the test fails if the timer
  // callback never runs.
  bool mainShown = false;
  bool infoShown = true;
  // Run() blocks, so the steps are queued beforehand and start once its event loop is turning.
  QTimer::singleShot(0, main, [&] {
    mainShown = main->isVisible();
    infoShown = info->isVisible();
    info->Close();  // closing another window does not end the program
    // The main form is closed in a later turn of the loop, so closing info has to leave the loop
    // running for this to happen.
    QTimer::singleShot(0, main, [&] { main->Close(); });
  });
  local.app.Run();
  EXPECT_TRUE(mainShown);
  EXPECT_FALSE(infoShown);
  EXPECT_TRUE(mainAlive.isNull());
  EXPECT_TRUE(infoAlive.isNull());
  EXPECT_EQ(local.app.MainForm(), nullptr);
}

TEST(Application, TitleIsTheApplicationName) {
  LocalApplication local;
  // Qt keeps both names for the whole process, not for each application object.
  local.app.SetTitle("Varnelo");
  EXPECT_EQ(QGuiApplication::applicationDisplayName(), QString("Varnelo"));
  EXPECT_EQ(QCoreApplication::applicationName(), QString("Varnelo"));

  EXPECT_EQ(local.app.Title(), "Varnelo");
}

TEST(Application, ExceptionBoxShowsTheTitleAndTheMessage) {
  LocalApplication local;
  local.app.SetTitle("Varnelo");
  std::string title, message;
  local.app.ExceptionSink = [&](const std::string& t, const std::string& m) {
    title = t;
    message = m;
  };
  try {
    throw Exception("Dysk nie jest gotowy");
  } catch (...) {
    // HandleException() takes no argument, so it is called inside the catch block, where the
    // exception is still the current one.
    local.app.HandleException();
  }
  EXPECT_EQ(title, "Varnelo");
  // The message was thrown without a full stop; the one expected here is added on the way to the
  // sink.
  EXPECT_EQ(message, "Dysk nie jest gotowy.");
}

TEST(Form, CaptionColourAlphaAndBorder) {
  TForm form(nullptr);
  form.SetCaption("Sample window v2.0");
  EXPECT_EQ(form.windowTitle(), QString("Sample window v2.0"));
  // The lowest byte is red: 0x00F2A400 gives red 0x00 = 0, green 0xA4 = 164 and blue 0xF2 = 242.
  form.SetColor(0x00F2A400);
  EXPECT_EQ(form.palette().color(QPalette::Window), QColor(0, 164, 242));
  form.SetAlphaBlendValue(190);
  EXPECT_DOUBLE_EQ(form.windowOpacity(), 1.0);  // only with AlphaBlend on
  form.SetAlphaBlend(true);
  // The tolerance is slightly wider than one alpha step, 1/255 or about 0.0039, so rounding to a
  // whole step still passes.
  EXPECT_NEAR(form.windowOpacity(), 190 / 255.0, 0.005);
  form.SetBorderStyle(bsNoneBorder);
  EXPECT_TRUE(form.windowFlags() & Qt::FramelessWindowHint);
}

TEST(Form, PlaceAndClientSize) {
  TForm form(nullptr);
  form.SetLeft(192);
  form.SetTop(114);
  form.SetClientWidth(753);
  form.SetClientHeight(453);
  // The form is built directly and not through CreateForm, so the test runs the creation step
  // itself.
  form.FireCreate();
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  EXPECT_EQ(form.Left(), 192);
  EXPECT_EQ(form.Top(), 114);
  EXPECT_EQ(form.ClientWidth(), 753);
  EXPECT_EQ(form.ClientHeight(), 453);
  // Left and Top give the corner of the outer frame, not that of the client area.
  EXPECT_EQ(form.frameGeometry().topLeft(), QPoint(192, 114));
}

TEST(Form, ConstraintsStopShrinking) {
  TForm form(nullptr);
  form.SetClientWidth(753);
  form.SetClientHeight(453);
  form.FireCreate();
  // The limits are taken from the form's current outer size and written through the returned
  // reference; ApplyConstraints then puts them into effect.
  form.Constraints().MinWidth = form.Width();
  form.Constraints().MinHeight = form.Height();
  form.ApplyConstraints();
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  form.resize(400, 300);  // as the user's drag would
  EXPECT_EQ(form.ClientWidth(), 753);
  EXPECT_EQ(form.ClientHeight(), 453);
  // The minimum also holds against a width set by the program, so 500 ends up as 753.
  form.SetClientWidth(500);
  EXPECT_EQ(form.ClientWidth(), 753);
  form.resize(900, 600);
  EXPECT_EQ(form.ClientWidth(), 900);
}

// Centred over the main window, divided with truncation, never above or left of the desktop.
TEST(Form, OwnerFormCenterPlacesOverTheMainWindow) {
  LocalApplication local;
  TForm* main = nullptr;
  local.app.CreateForm(main);
  main->SetClientWidth(401);
  main->SetClientHeight(300);
  // The virtual geometry spans all the screens of the desktop, so its left and top edges need not
  // be 0.
  const QRect desktop = QGuiApplication::primaryScreen()->virtualGeometry();
  struct Case {
    int mainLeft, mainTop, mainWidth, left, top;
  } const cases[] = {
      {100, 100, 401, 143, 138},  // (401 - 314) / 2 = 43
      {500, 200, 200, 443, 238},  // (200 - 314) / 2 = -57, truncated toward zero
      {-300, -250, 401, 0, 0},    // raised to the desktop's edges
      {-50, 10, 401, 0, 48},
  };
  for (const Case& c : cases) {
    main->SetClientWidth(c.mainWidth);
    main->SetLeft(c.mainLeft);
    main->SetTop(c.mainTop);
    TForm about(&local.app);
    // Without a border the outer size equals the client size, so the 314 by 224 set below are the
    // numbers to centre with. The main form stays 300 high, which gives (300 - 224) / 2 = 38 below
    // its top in each case.
    about.SetBorderStyle(bsNoneBorder);
    about.SetClientWidth(314);
    about.SetClientHeight(224);
    about.SetLeft(257);
    about.SetTop(194);
    // The position rule overrides the Left and Top set just before: the first case expects 143 and
    // 138, not 257 and 194.
    about.SetPosition(poOwnerFormCenter);
    about.FireCreate();
    about.show();
    // The table assumes a desktop that starts at 0; the maximum raises the expected place where
    // the desktop starts further right or down.
    EXPECT_EQ(about.Left(), std::max(c.left, desktop.left())) << c.mainLeft << "," << c.mainTop;
    EXPECT_EQ(about.Top(), std::max(c.top, desktop.top())) << c.mainLeft << "," << c.mainTop;
  }
}

TEST(Form, ShowModalReturnsTheModalResult) {
  TForm form(nullptr);
  form.SetClientWidth(100);
  form.SetClientHeight(80);
  // ShowModal() does not return until the form is done, so the callback is queued first and runs
  // inside the modal loop.
  QTimer::singleShot(0, &form, [&] {
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.windowModality(), Qt::ApplicationModal);
    form.SetModalResult(mrOk);
  });
  EXPECT_EQ(form.ShowModal(), mrOk);
  EXPECT_FALSE(form.isVisible());
}

TEST(Form, ClickThatClosesAModalFormGivesCancel) {
  LocalApplication local;
  int shown = 0;
  local.app.ExceptionSink = [&](const std::string&, const std::string&) { ++shown; };
  TForm form(nullptr);
  form.SetClientWidth(100);
  form.SetClientHeight(80);
  int clicks = 0;
  form.OnClick = [&](TObject*) {
    // The exception is thrown inside an event handler. It has to be caught there and passed to the
    // sink, leaving the form open for the second click.
    if (++clicks == 1) throw Exception("first click fails");
    // No modal result is set before closing, and ShowModal() then reports mrCancel.
    form.Close();
  };
  QTimer::singleShot(0, &form, [&] {
    QTest::mouseClick(&form, Qt::LeftButton, {}, QPoint(50, 40));
    QTest::mouseClick(&form, Qt::LeftButton, {}, QPoint(50, 40));
  });
  EXPECT_EQ(form.ShowModal(), mrCancel);
  EXPECT_EQ(clicks, 2);
  EXPECT_EQ(shown, 1);
}

TEST(Form, ClosingTheWindowEndsTheModalLoop) {
  TForm form(nullptr);
  // This is the widget's own close(), the path a close request from the desktop takes, rather than
  // the form's Close().
  QTimer::singleShot(0, &form, [&] { form.close(); });
  EXPECT_EQ(form.ShowModal(), mrCancel);
}

TEST(Form, CloseOfAModelessFormHidesIt) {
  TForm form(nullptr);
  form.show();
  // The form lives on the stack, so closing must only hide it; deleting it would destroy it twice.
  form.Close();
  EXPECT_FALSE(form.isVisible());
}

// Every form but the main one belongs to the main window: the desktop gets it as a dialog (or, as
// a tool window, a utility window that never takes the focus) transient for the main window.
TEST(Form, SecondaryFormsBelongToTheMainWindow) {
  LocalApplication local;
  TForm* main = nullptr;
  local.app.CreateForm(main);
  main->show();
  // A widget has a window handle only once its native window exists, which showing it brings
  // about.
  ASSERT_NE(main->windowHandle(), nullptr);
  const struct {
    const char* What;
    bool Tool;
    Qt::WindowType Type;
  } cases[] = {{"a form", false, Qt::Dialog}, {"a tool window", true, Qt::Tool}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    TForm form(&local.app);
    form.SetBorderStyle(bsNoneBorder);
    form.SetToolWindow(c.Tool);
    EXPECT_EQ(form.ToolWindow(), c.Tool);
    // The second round checks that the window type, flags and transient parent survive hiding and
    // showing again.
    for (int showing = 0; showing < 2; ++showing) {
      form.show();
      ASSERT_NE(form.windowHandle(), nullptr);
      EXPECT_EQ(form.windowType(), c.Type);
      EXPECT_EQ(form.windowHandle()->transientParent(), main->windowHandle());
      EXPECT_TRUE(form.windowFlags().testFlag(Qt::FramelessWindowHint));
      EXPECT_EQ(form.windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus), c.Tool);
      EXPECT_EQ(form.testAttribute(Qt::WA_ShowWithoutActivating), c.Tool);
      form.hide();
    }
  }
  EXPECT_EQ(main->windowType(), Qt::Window);
  EXPECT_EQ(main->windowHandle()->transientParent(), nullptr);
}

TEST(Screen, WorkAreaIsTheScreensAvailableGeometry) {
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  EXPECT_EQ(Screen->WorkAreaHeight(), area.height());
  EXPECT_EQ(Screen->WorkAreaWidth(), area.width());
  EXPECT_EQ(Screen->WorkAreaTop(), area.top());
  QCursor::setPos(40, 30);
  const TPoint p = Mouse->CursorPos();
  // The comparison is with the position Qt reports, not with (40, 30), as a platform may refuse to
  // move the pointer.
  EXPECT_EQ(QPoint(p.X, p.Y), QCursor::pos());
}

// A pane area with a pane above a top-aligned splitter and one below a bottom-aligned one.
struct SplitArea {
  // The form is the only owning pointer here; the controls are created under it as parent and go
  // when it does.
  std::unique_ptr<TForm> form = std::make_unique<TForm>(nullptr);
  TPanel* area;
  TPanel* top;
  TSplitter* topSplitter;
  TPanel* middle;
  TSplitter* bottomSplitter;
  TPanel* bottom;

  SplitArea() {
    form->SetClientWidth(528);
    form->SetClientHeight(342);
    area = Flat(form.get());
    area->SetAlign(alClient);
    top = Flat(area);
    top->SetBounds(0, 0, 528, 113);
    top->SetAlign(alTop);
    topSplitter = new TSplitter(area);
    // The design tops only set the order along the edge. Alignment closes the gap, so this
    // splitter lands at 113, right under the top pane, and the heights add up as 113 + 3 + 110 + 3
    // + 113 = 342.
    topSplitter->SetBounds(0, 114, 528, 3);
    topSplitter->SetAlign(alTop);
    topSplitter->SetAutoSnap(false);
    topSplitter->SetBeveled(true);
    middle = Flat(area);
    middle->SetAlign(alClient);
    bottom = Flat(area);
    bottom->SetBounds(0, 229, 528, 113);
    bottom->SetAlign(alBottom);
    bottomSplitter = new TSplitter(area);
    bottomSplitter->SetBounds(0, 228, 528, 3);
    bottomSplitter->SetAlign(alBottom);
    bottomSplitter->SetAutoSnap(false);
    form->FireCreate();
    form->show();
  }

  static TPanel* Flat(QWidget* parent) {
    auto* panel = new TPanel(parent);
    // A bevel would narrow the area left for aligned children and upset the sums.
    panel->SetBevelOuter(bvNone);
    return panel;
  }
};

// Presses at the splitter's middle, moves by dy in steps, releases.
void Drag(TSplitter* splitter, int dy) {
  const QPoint start(splitter->width() / 2, 1);
  // The start is kept in screen coordinates, which stay put while the splitter moves under the
  // pointer.
  const QPoint globalStart = splitter->mapToGlobal(start);
  QTest::mousePress(splitter, Qt::LeftButton, {}, start);
  const int steps = 4;
  for (int i = 1; i <= steps; ++i) {
    // The splitter moves while dragging: positions are taken from where it is now.
    const QPoint global = globalStart + QPoint(0, dy * i / steps);
    QTest::mouseMove(splitter, splitter->mapFromGlobal(global));
  }
  QTest::mouseRelease(splitter, Qt::LeftButton, {},
                      splitter->mapFromGlobal(globalStart + QPoint(0, dy)));
}

TEST(Splitter, FindsTheNeighbourOnItsSide) {
  SplitArea s;
  EXPECT_EQ(s.topSplitter->FindControl(), s.top);
  EXPECT_EQ(s.bottomSplitter->FindControl(), s.bottom);
  EXPECT_EQ(s.topSplitter->cursor().shape(), Qt::SplitVCursor);
  EXPECT_EQ(s.topSplitter->BoundsRect(), (TRect{0, 113, 528, 116}));
  EXPECT_EQ(s.bottomSplitter->BoundsRect(), (TRect{0, 226, 528, 229}));
}

TEST(Splitter, DraggingResizesTheNeighbour) {
  SplitArea s;
  Drag(s.topSplitter, 40);
  EXPECT_EQ(s.top->Height(), 153);
  EXPECT_EQ(s.topSplitter->Top(), 153);
  EXPECT_EQ(s.middle->Top(), 156);
  // The middle pane pays for it: it shrank from 110 to 70 in the first drag and now goes to 50.
  Drag(s.bottomSplitter, -20);  // up: the bottom pane grows
  EXPECT_EQ(s.bottom->Height(), 133);
  EXPECT_EQ(s.bottom->Top() + s.bottom->Height(), 342);
}

TEST(Splitter, NeverBelowMinSizeAndNeverCollapses) {
  SplitArea s;
  s.topSplitter->SetMinSize(30);
  // An unlimited drag would give 113 - 500 = -387; the pane stops at MinSize instead.
  Drag(s.topSplitter, -500);
  EXPECT_EQ(s.top->Height(), 30);
  // Downwards the filling pane keeps MinSize: 342 - 30 - 3 - 3 - 113 = 193.
  Drag(s.topSplitter, 1000);
  EXPECT_EQ(s.top->Height(), 193);
  EXPECT_EQ(s.middle->Height(), 30);
  // This splitter was given no MinSize, so the 30 expected below is its default.
  Drag(s.bottomSplitter, 800);
  EXPECT_EQ(s.bottom->Height(), 30);
}

TEST(Splitter, AutoSnapCollapsesBelowMinSize) {
  SplitArea s;
  s.topSplitter->SetAutoSnap(true);
  // 113 - 100 = 13 is under the default MinSize, so with AutoSnap on the pane goes to 0 rather
  // than stopping at 30.
  Drag(s.topSplitter, -100);
  EXPECT_EQ(s.top->Height(), 0);
}

}  // namespace
