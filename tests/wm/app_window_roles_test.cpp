// The program's windows under a real window manager (openbox in a private X server, see
// run-under-wm.sh): what the desktop is told about the bar info window and the About window, and
// where the keyboard goes while the info window shows.
#include <xcb/xcb.h>

#include <QCursor>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "../gui/app_panes_support.h"
#include "app/aboutformex.h"

namespace apptest {
namespace {

// Reads the window manager's view of the windows straight from the X server.
class Desktop {
 public:
  Desktop() {
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    connection_ = x11 != nullptr ? x11->connection() : nullptr;
    if (connection_ != nullptr)
      root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
  }
  bool Connected() const { return connection_ != nullptr; }
  // Waits until the X server has handled every request made so far.
  void Sync() const {
    std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
  }

  xcb_atom_t Atom(const char* name) const {
    const auto cookie =
        xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
    const Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(connection_, cookie, nullptr),
                                               &std::free);
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
  }
  // A property of 32-bit values (atoms or windows); empty when the window has none.
  std::vector<std::uint32_t> Property(xcb_window_t window, const char* name) const {
    const auto cookie =
        xcb_get_property(connection_, 0, window, Atom(name), XCB_GET_PROPERTY_TYPE_ANY, 0, 4096);
    const Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(connection_, cookie, nullptr), &std::free);
    if (!reply || reply->format != 32) return {};
    const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    return {values, values + xcb_get_property_value_length(reply.get()) / 4};
  }
  bool HasState(QWidget* window, const char* state) const {
    const auto states = Property(Id(window), "_NET_WM_STATE");
    return std::find(states.begin(), states.end(), Atom(state)) != states.end();
  }
  xcb_window_t TransientFor(QWidget* window) const {
    const auto owner = Property(Id(window), "WM_TRANSIENT_FOR");
    return owner.empty() ? xcb_window_t{XCB_WINDOW_NONE} : owner.front();
  }
  xcb_window_t ActiveWindow() const {
    const auto active = Property(root_, "_NET_ACTIVE_WINDOW");
    return active.empty() ? xcb_window_t{XCB_WINDOW_NONE} : active.front();
  }
  // The managed windows, bottom to top.
  std::vector<std::uint32_t> Stacking() const {
    return Property(root_, "_NET_CLIENT_LIST_STACKING");
  }
  bool Managed(QWidget* window) const {
    const auto clients = Property(root_, "_NET_CLIENT_LIST");
    return std::find(clients.begin(), clients.end(), Id(window)) != clients.end();
  }
  bool Above(QWidget* upper, QWidget* lower) const {
    const auto stack = Stacking();
    const auto u = std::find(stack.begin(), stack.end(), Id(upper));
    const auto l = std::find(stack.begin(), stack.end(), Id(lower));
    return u != stack.end() && l != stack.end() && u > l;
  }
  static xcb_window_t Id(QWidget* window) { return static_cast<xcb_window_t>(window->winId()); }

 private:
  template <class T>
  using Reply = std::unique_ptr<T, decltype(&std::free)>;
  xcb_connection_t* connection_ = nullptr;
  xcb_window_t root_ = XCB_WINDOW_NONE;
};

// Whether `condition` comes true within five seconds, the events being served meanwhile.
template <class Condition>
bool Eventually(Condition condition) {
  return QTest::qWaitFor(condition, 5000);
}

// Real input through the X server (XTEST), which the window manager sees as a user's.
void Xdotool(const QStringList& arguments) {
  QProcess tool;
  tool.start("xdotool", arguments);
  ASSERT_TRUE(tool.waitForFinished(5000)) << arguments.join(' ').toStdString();
  ASSERT_EQ(tool.exitCode(), 0) << arguments.join(' ').toStdString();
}
void ClickAt(QWidget* widget, QPoint pos) {
  const QPoint global = widget->mapToGlobal(pos);
  Xdotool({"mousemove", QString::number(global.x()), QString::number(global.y()), "click", "1"});
}

class WindowRolesTest : public PanesTest {
 protected:
  void SetUp() override {
    PanesTest::SetUp();
    ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run through run-under-wm.sh";
    ASSERT_TRUE(desktop.Connected());
  }

  // Bars for "a" (1536 bytes) and "b" (10 bytes) of "target", Auto on, the directory list
  // focused; the next entry, "zzz", has a bar too.
  void StartWithBars() {
    const std::string dir = tree.Dir("drive/start");
    tree.File("drive/start/target/a/f", 1536);
    tree.File("drive/start/target/b/f", 10);
    tree.File("drive/start/zzz/c/f", 100);
    Start(dir);
    ASSERT_TRUE(Eventually([&] { return desktop.Managed(Form1); }));
    Form1->ListBox1->SetItemIndex(1);
    ShowPanes(false, false, true);
    ASSERT_EQ(Form1->Series2->Count(), 2);
    FocusList();
    ASSERT_TRUE(Eventually([&] { return QApplication::activeWindow() == Form1; }));
    ASSERT_TRUE(Eventually([&] { return desktop.ActiveWindow() == Desktop::Id(Form1); }));
    ASSERT_TRUE(Form1->ListBox1->hasFocus());
  }
  // A point of the bar chart over bar `index` (a coarse search: the bars are many pixels long).
  static QPoint OnBar(int index) {
    TChart* chart = Form1->Chart2;
    for (int y = 0; y < chart->height(); y += 2) {
      for (int x = 0; x < chart->width(); x += 8) {
        if (Form1->Series2->Clicked(x, y) != index) continue;
        int bottom = y;  // the middle of the bar's height, a little inside its start
        while (Form1->Series2->Clicked(x, bottom + 1) == index) ++bottom;
        return {x + 4, (y + bottom) / 2};
      }
    }
    ADD_FAILURE() << "no bar " << index;
    return {};
  }
  // The pointer moves over a bar; the info window shows and the window manager takes it on.
  void ShowInfoWindow() {
    QCursor::setPos(Form1->Chart2->mapToGlobal(OnBar(0)));
    ASSERT_TRUE(Eventually([&] { return Form3->isVisible(); }));
    ASSERT_TRUE(Eventually([&] { return desktop.Managed(Form3); }));
  }

  // Inside the About window's modal loop: its role on the desktop, its place, a click beside it.
  void CheckAboutWindow(TForm2* about);

  Desktop desktop;
};

TEST_F(WindowRolesTest, InfoWindowIsAToolWindowOfTheMainWindowAndLeavesItTheKeyboard) {
  ASSERT_NO_FATAL_FAILURE(StartWithBars());
  EXPECT_FALSE(desktop.HasState(Form1, "_NET_WM_STATE_SKIP_TASKBAR"));
  for (int showing = 1; showing <= 2; ++showing) {
    SCOPED_TRACE(showing);
    ASSERT_NO_FATAL_FAILURE(ShowInfoWindow());
    EXPECT_TRUE(desktop.HasState(Form3, "_NET_WM_STATE_SKIP_TASKBAR"));
    EXPECT_TRUE(desktop.HasState(Form3, "_NET_WM_STATE_SKIP_PAGER"));
    EXPECT_EQ(desktop.TransientFor(Form3), Desktop::Id(Form1));
    EXPECT_TRUE(desktop.Above(Form3, Form1));

    // The keyboard stays in the main window: an arrow key pressed on the desktop moves the
    // directory list's selection (and with Auto on measures the next directory).
    EXPECT_EQ(desktop.ActiveWindow(), Desktop::Id(Form1));
    EXPECT_EQ(QApplication::activeWindow(), Form1);
    EXPECT_TRUE(Form1->ListBox1->hasFocus());
    const int selected = Form1->ListBox1->ItemIndex();
    Xdotool({"key", showing == 1 ? "Down" : "Up"});
    const int expected = showing == 1 ? selected + 1 : selected - 1;
    EXPECT_TRUE(Eventually([&] { return Form1->ListBox1->ItemIndex() == expected; }))
        << Form1->ListBox1->ItemIndex();
    EXPECT_TRUE(Form3->isVisible());
    EXPECT_EQ(desktop.ActiveWindow(), Desktop::Id(Form1));

    // A click into the main window, and the main window raised by the desktop: the info window
    // stays over it.
    ClickAt(Form1->Edit1, QPoint(10, 5));
    ASSERT_TRUE(Eventually([&] { return Form1->Edit1->hasFocus(); }));
    EXPECT_TRUE(desktop.Above(Form3, Form1));
    Xdotool({"windowraise", QString::number(Desktop::Id(Form1))});
    desktop.Sync();
    QTest::qWait(200);  // time for the window manager to restack, if it did
    EXPECT_TRUE(desktop.Above(Form3, Form1));
    EXPECT_TRUE(Form3->isVisible());

    // Hidden by a click on its panel, shown again by the next move over a bar.
    QTest::mouseClick(Form3->Panel1, Qt::LeftButton, {}, QPoint(3, 3));
    ASSERT_TRUE(Eventually([&] { return !desktop.Managed(Form3); }));
    FocusList();
    ASSERT_TRUE(Eventually([&] { return desktop.ActiveWindow() == Desktop::Id(Form1); }));
  }
}

TEST_F(WindowRolesTest, AboutWindowIsAModalDialogOfTheMainWindowPlacedOverItsCentre) {
  Start(tree.Dir("drive/start"));
  ASSERT_TRUE(Eventually([&] { return desktop.Managed(Form1); }));
  bool checked = false;
  QTimer::singleShot(0, [&] {
    if (Form2 == nullptr) {
      ADD_FAILURE() << "the About window is not open";
      return;
    }
    CheckAboutWindow(Form2);
    checked = true;
    // A failed check leaves it open: close it, so that the test goes on.
    if (Form2 != nullptr && Form2->ModalResult() == mrNone) Form2->SetModalResult(mrCancel);
  });
  QTest::mouseClick(Form1->Label12, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_TRUE(checked);
  EXPECT_EQ(Form2, nullptr);
}

void WindowRolesTest::CheckAboutWindow(TForm2* about) {
  ASSERT_TRUE(Eventually([&] { return desktop.Managed(about); }));
  EXPECT_TRUE(about->isModal());
  EXPECT_TRUE(desktop.HasState(about, "_NET_WM_STATE_MODAL"));
  EXPECT_TRUE(desktop.HasState(about, "_NET_WM_STATE_SKIP_TASKBAR"));
  EXPECT_EQ(desktop.TransientFor(about), Desktop::Id(Form1));
  const QRect desk = QGuiApplication::primaryScreen()->virtualGeometry();
  const QPoint centred(std::max(Form1->Left() + (Form1->Width() - 314) / 2, desk.left()),
                       std::max(Form1->Top() + (Form1->Height() - 224) / 2, desk.top()));
  EXPECT_TRUE(Eventually([&] { return about->pos() == centred; }))
      << about->x() << "," << about->y() << " instead of " << centred.x() << "," << centred.y();
  ASSERT_TRUE(Eventually([&] { return desktop.Above(about, Form1); }));

  // A click on the main window beside it: the About window stays open over it.
  const int before = Form1->ListBox1->ItemIndex();
  ClickAt(Form1->Edit1, QPoint(10, 5));
  QTest::qWait(300);  // time for the window manager to act on the click, if it did
  EXPECT_TRUE(desktop.Above(about, Form1));
  EXPECT_TRUE(about->isVisible());
  EXPECT_EQ(Form1->ListBox1->ItemIndex(), before);
  QTest::mouseClick(about->Label1, Qt::LeftButton, {}, QPoint(3, 3));
  EXPECT_EQ(about->ModalResult(), mrCancel);
}

}  // namespace
}  // namespace apptest
