// The program's windows on a Wayland compositor (weston nested in a private X server, see
// run-under-weston.sh), as a person sees them on the captured screen: the main window with a
// report; the bar info window at the cursor + 16 over a bar (lifted where it would reach below the
// main window, which is what is known to lie on the screen), blended with what lies below it,
// while the main window keeps the activation; the About window, modal, over the main window.
//
// With VARNELO_SHOTS naming a folder, the captured screens are saved there (wayland-*.png).
#include <QEnterEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QProcess>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "../gui/app_panes_support.h"
#include "app/aboutformex.h"

// Places and sizes in test messages.
inline void PrintTo(const QRect& r, std::ostream* out) {
  *out << r.width() << "x" << r.height() << "+" << r.x() << "+" << r.y();
}
inline void PrintTo(const QPoint& p, std::ostream* out) {
  *out << p.x() << "," << p.y();
}
inline void PrintTo(const QSize& s, std::ostream* out) {
  *out << s.width() << "x" << s.height();
}

namespace apptest {
namespace {

// The info window's and the About window's opacity.
constexpr double kOpacity = 190 / 255.0;

// What the compositor shows and the seat that drives it, both through the X server it runs in.
namespace seat {

void Run(const char* tool, const QStringList& arguments, QByteArray* output = nullptr) {
  QProcess process;
  process.start(tool, arguments);
  const std::string call = std::string(tool) + " " + arguments.join(' ').toStdString();
  ASSERT_TRUE(process.waitForFinished(10000)) << call;
  ASSERT_EQ(process.exitCode(), 0) << call << ": " << process.readAllStandardError().toStdString();
  if (output != nullptr) *output = process.readAllStandardOutput();
}

QImage Capture() {
  QByteArray png;
  Run("import", {"-window", "root", "png:-"}, &png);
  return QImage::fromData(png, "PNG").convertToFormat(QImage::Format_RGB32);
}

void MoveTo(QPoint screen) {
  Run("xdotool", {"mousemove", QString::number(screen.x()), QString::number(screen.y())});
}

void ClickAt(QPoint screen) {
  Run("xdotool",
      {"mousemove", QString::number(screen.x()), QString::number(screen.y()), "click", "1"});
}

}  // namespace seat

void SaveShot(const QImage& screen, const char* name) {
  const QString folder = qEnvironmentVariable("VARNELO_SHOTS");
  if (!folder.isEmpty()) screen.save(folder + "/wayland-" + name + ".png");
}

// The pointer as a window sees it: the window coordinates of its last move or entry.
class PointerProbe : public QObject {
 public:
  explicit PointerProbe(QWindow* window) { window->installEventFilter(this); }
  int Moves() const { return moves_; }
  QPoint Last() const { return last_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::MouseMove || event->type() == QEvent::Enter) {
      last_ = static_cast<QSinglePointEvent*>(event)->position().toPoint();
      ++moves_;
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  int moves_ = 0;
  QPoint last_;
};

// The box the cursor's arrow covers on the screen, its hot spot at `at`.
QRect CursorBox(QPoint at) {
  return QRect(at - QPoint(4, 4), QSize(32, 36));
}

bool LeftOut(const std::vector<QRect>& boxes, QPoint p) {
  return std::any_of(boxes.begin(), boxes.end(), [&](const QRect& r) { return r.contains(p); });
}

// The pixels that differ between two captures, below the compositor's panel (its clock may
// change meanwhile) and outside the boxes left out: their bounding box and their middle.
struct Difference {
  QRect Box;
  QPoint Centroid;
};
Difference Changes(const QImage& before, const QImage& after, const std::vector<QRect>& leftOut) {
  Difference difference;
  qint64 sumX = 0, sumY = 0, count = 0;
  for (int y = 40; y < after.height(); ++y) {
    for (int x = 0; x < after.width(); ++x) {
      if (before.pixel(x, y) == after.pixel(x, y) || LeftOut(leftOut, QPoint(x, y))) continue;
      difference.Box |= QRect(x, y, 1, 1);
      sumX += x;
      sumY += y;
      ++count;
    }
  }
  if (count > 0) difference.Centroid = QPoint(int(sumX / count), int(sumY / count));
  return difference;
}

// How a capture shows a window at `opacity` over what lay below it: each pixel of the window's
// rectangle on the screen against the window's own picture blended with the capture before it
// showed. Counts the pixels off by more than 3 in a channel (and describes the first few), and
// the colours that lay below.
struct Blend {
  int Off = 0;
  int Compared = 0;
  int ColoursBelow = 0;
  std::string FirstOff;
};
Blend CompareBlend(QWidget* window, const QImage& below, const QImage& shown, QPoint at,
                   const std::vector<QRect>& leftOut) {
  const QImage own = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
  Blend blend;
  std::vector<QRgb> colours;
  std::ostringstream firstOff;
  for (int y = 0; y < own.height(); ++y) {
    for (int x = 0; x < own.width(); ++x) {
      const QPoint p = at + QPoint(x, y);
      if (LeftOut(leftOut, p) || !shown.rect().contains(p)) continue;
      const QRgb b = below.pixel(p);
      const QRgb f = own.pixel(x, y);
      const QRgb s = shown.pixel(p);
      const auto off = [&](int fc, int bc, int sc) {
        return std::abs(kOpacity * fc + (1 - kOpacity) * bc - sc) > 3;
      };
      ++blend.Compared;
      if (colours.size() < 64 && std::find(colours.begin(), colours.end(), b) == colours.end())
        colours.push_back(b);
      if (!off(qRed(f), qRed(b), qRed(s)) && !off(qGreen(f), qGreen(b), qGreen(s)) &&
          !off(qBlue(f), qBlue(b), qBlue(s)))
        continue;
      if (++blend.Off <= 3) {
        firstOff << " at " << x << "," << y << ": own " << QColor(f).name().toStdString()
                 << " below " << QColor(b).name().toStdString() << " shown "
                 << QColor(s).name().toStdString() << ";";
      }
    }
  }
  blend.ColoursBelow = static_cast<int>(colours.size());
  blend.FirstOff = firstOff.str();
  return blend;
}

// Checks that the window is shown translucent at `at`, over places of varied colours.
void ExpectBlended(QWidget* window, const QImage& below, const QImage& shown, QPoint at,
                   const std::vector<QRect>& leftOut) {
  const Blend blend = CompareBlend(window, below, shown, at, leftOut);
  EXPECT_GT(blend.Compared, window->width() * window->height() * 9 / 10);
  EXPECT_EQ(blend.Off, 0) << "of " << blend.Compared << " pixels:" << blend.FirstOff;
  EXPECT_GE(blend.ColoursBelow, 8) << "the window lies over too plain a place to show blending";
}

class WaylandTest : public PanesTest {
 protected:
  void SetUp() override {
    PanesTest::SetUp();
    ASSERT_EQ(QGuiApplication::platformName(), "wayland") << "run through run-under-weston.sh";
  }

  // The main window shown in a tree whose subdirectories have bars of varied lengths, its client
  // area found on the screen, and the report with the bar chart run.
  void StartWithBars() {
    const std::string dir = tree.Dir("drive/start");
    const std::pair<const char*, int> sizes[] = {
        {"Archiwum", 300000}, {"Dokumenty", 42000}, {"Filmy", 220000}, {"Gry", 150000}};
    for (const auto& [name, bytes] : sizes) {
      tree.File(std::string("drive/start/target/") + name + "/plik", bytes);
    }
    Start(dir);
    ASSERT_NO_FATAL_FAILURE(FindOrigin());
    Form1->ListBox1->SetItemIndex(1);
    ShowPanes(false, false, true);
    ASSERT_EQ(Form1->Series2->Count(), 4);
    // A click into the main window, as a person starts: the compositor activates it.
    seat::ClickAt(RestPoint());
    ASSERT_TRUE(QTest::qWaitFor([] { return Form1->isActiveWindow(); }, 5000));
  }

  // The screen point of the window's (0, 0), found by moving the pointer to `at`: the window
  // sees it at L, so its origin lies at `at` - L; a second move confirms it. Nothing when the
  // window does not see the pointer there.
  static std::optional<QPoint> OriginUnder(QWidget* window, QPoint at) {
    PointerProbe probe(window->windowHandle());
    std::optional<QPoint> origin;
    for (const QPoint point : {at, at + QPoint(7, 5)}) {
      const int before = probe.Moves();
      seat::MoveTo(point);
      if (!QTest::qWaitFor([&] { return probe.Moves() > before; }, 1000)) return std::nullopt;
      if (origin && *origin != point - probe.Last()) {
        ADD_FAILURE() << "the window's pointer does not follow the screen's";
        return std::nullopt;
      }
      origin = point - probe.Last();
    }
    return origin;
  }

  // Where the compositor put the main window: tried from the middle of the screen on, where a
  // window larger than half the screen always lies.
  void FindOrigin() {
    const QSize screen = seat::Capture().size();
    for (int y = screen.height() / 2; y < screen.height(); y += 64) {
      for (int x = screen.width() / 2; x < screen.width(); x += 96) {
        if (const auto found = OriginUnder(Form1, QPoint(x, y))) {
          origin = *found;
          return;
        }
      }
    }
    FAIL() << "the main window is nowhere under the pointer";
  }

  // Where the pointer rests between moves: over a caption of the main window, where a click
  // gives nothing the focus and changes nothing.
  QPoint RestPoint() const { return OnScreen(Form1->Label6, QPoint(10, 5)); }

  QPoint OnScreen(QWidget* widget, QPoint pos) const {
    return origin + widget->mapTo(widget->window(), pos);
  }

  // A point over the middle of bar `index` of the bar chart (-1: over the chart but no bar).
  static QPoint OnBar(int index) {
    TChart* chart = Form1->Chart2;
    if (index < 0) {
      const QPoint corner(chart->width() - 8, 4);
      EXPECT_EQ(Form1->Series2->Clicked(corner.x(), corner.y()), -1);
      return corner;
    }
    for (int x = chart->width() / 4; x > 0; x -= 4) {
      for (int y = 0; y < chart->height(); y += 2) {
        if (Form1->Series2->Clicked(x, y) != index) continue;
        int bottom = y;
        while (Form1->Series2->Clicked(x, bottom + 1) == index) ++bottom;
        return {x, (y + bottom) / 2};
      }
    }
    ADD_FAILURE() << "no place over bar " << index;
    return {};
  }

  // Captures until `ready` holds for the capture (the compositor shows a frame some time after
  // the program has drawn it), for five seconds at most.
  static QImage CaptureWhen(const std::function<bool(const QImage&)>& ready) {
    QImage screen = seat::Capture();
    for (int i = 0; i < 25 && !ready(screen); ++i) {
      QTest::qWait(200);
      screen = seat::Capture();
    }
    return screen;
  }

  // How dark the main window's title is on the screen: the darkest pixel of the middle half of
  // its title bar, where the centred title is written (an active title is dark, an inactive one
  // grey).
  int TitleInk(const QImage& screen) const {
    int darkest = 255;
    for (int y = origin.y() - 24; y < origin.y() - 4; ++y) {
      for (int x = origin.x() + Form1->width() / 4; x < origin.x() + Form1->width() * 3 / 4; ++x) {
        if (screen.rect().contains(x, y)) darkest = std::min(darkest, qGray(screen.pixel(x, y)));
      }
    }
    return darkest;
  }
  // The report on the screen with the main window active.
  QImage ActiveReport() const {
    return CaptureWhen([&](const QImage& s) { return TitleInk(s) < 100; });
  }

  // Where the info window belongs with the cursor at `cursor` (on the screen): at the cursor + 16,
  // lifted so that its bottom lies on the main window's where it would reach below it.
  QRect InfoPlace(QPoint cursor) const {
    const int mainBottom = origin.y() + Form1->height();
    return QRect(QPoint(cursor.x() + 16, std::min(cursor.y() + 16, mainBottom - Form3->height())),
                 Form3->size());
  }

  // The info window shown by the pointer over bar `index`: measured against the capture
  // `before` (the report without it), it lies at the cursor + 16, lifted where it would reach
  // below the main window, and shows translucent. Returns
  // the capture.
  QImage ShowInfoOver(int index, const QImage& before, const char* shot);
  // Inside the About window's modal loop: its role, where the compositor put it, its
  // translucency, the main window inactive and out of reach; then a click on it closes it.
  void CheckAbout(TForm2* about, const QImage& before, int activeInk);

  QPoint origin;  // the main window's client area on the screen
};

QImage WaylandTest::ShowInfoOver(int index, const QImage& before, const char* shot) {
  const QPoint cursor = OnScreen(Form1->Chart2, OnBar(index));
  seat::MoveTo(cursor);
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        return Form3->isVisible() && Form3->Label2->Caption() == Form1->Series2->Labels(index);
      },
      5000));
  const QRect expected = InfoPlace(cursor);
  const std::vector<QRect> leftOut = {CursorBox(cursor), CursorBox(RestPoint())};
  const QImage shown =
      CaptureWhen([&](const QImage& s) { return Changes(before, s, leftOut).Box == expected; });
  SaveShot(shown, shot);
  EXPECT_EQ(Changes(before, shown, leftOut).Box, expected)
      << "cursor at " << cursor.x() << "," << cursor.y();
  ExpectBlended(Form3, before, shown, expected.topLeft(), leftOut);
  return shown;
}

void WaylandTest::CheckAbout(TForm2* about, const QImage& before, int activeInk) {
  EXPECT_TRUE(about->isModal());
  ASSERT_NE(about->windowHandle(), nullptr);
  EXPECT_EQ(about->windowHandle()->transientParent(), Form1->windowHandle());
  ASSERT_TRUE(QTest::qWaitForWindowExposed(about));
  // The main window turns inactive: its title and its focused control change too, so the About
  // window is found under the middle of what changed.
  const QRect title(origin.x() - 8, origin.y() - 32, Form1->width() + 16, 32);
  const QPoint link = OnScreen(Form1->Label12, QPoint(10, 7));
  const auto covered = [&](const QImage& s) {
    return Changes(before, s, {title, CursorBox(link)}).Box.width() >= about->width();
  };
  const Difference shownFirst = Changes(before, CaptureWhen(covered), {title, CursorBox(link)});
  const std::optional<QPoint> place = OriginUnder(about, shownFirst.Centroid);
  ASSERT_TRUE(place.has_value()) << "no About window under " << shownFirst.Centroid.x() << ","
                                 << shownFirst.Centroid.y();
  const QPoint centred = origin + QPoint((Form1->width() - 314) / 2, (Form1->height() - 224) / 2);
  std::fprintf(stderr,
               "The compositor put the About window at %d,%d; the main window's client area is "
               "at %d,%d (%dx%d), centred over it would be %d,%d.\n",
               place->x(), place->y(), origin.x(), origin.y(), Form1->width(), Form1->height(),
               centred.x(), centred.y());
  const QPoint pointer = shownFirst.Centroid + QPoint(7, 5);  // where OriginUnder left it
  // The pointer may rest over one of its links, which underlines itself a frame or two later:
  // the capture is compared with the window once the compositor shows what it has drawn.
  const std::vector<QRect> leftOut = {CursorBox(RestPoint()), CursorBox(pointer)};
  const QImage shown = CaptureWhen(
      [&](const QImage& s) { return CompareBlend(about, before, s, *place, leftOut).Off == 0; });
  SaveShot(shown, "about");
  EXPECT_TRUE(QRect(QPoint(), shown.size()).contains(QRect(*place, about->size())));
  ExpectBlended(about, before, shown, *place, leftOut);
  EXPECT_GT(TitleInk(shown), activeInk + 40) << "the main window's title is still dark: active";

  // Modal: a click on the main window's directory list changes nothing.
  const int selected = Form1->ListBox1->ItemIndex();
  seat::ClickAt(OnScreen(Form1->ListBox1->viewport(), RowCentre(0)));
  QTest::qWait(300);  // time for the click to arrive, if it did
  EXPECT_EQ(Form1->ListBox1->ItemIndex(), selected);
  EXPECT_TRUE(about->isVisible());

  seat::ClickAt(*place + about->Label1->mapTo(about, QPoint(5, 5)));
  EXPECT_TRUE(QTest::qWaitFor([&] { return about->ModalResult() == mrCancel; }, 5000));
}

TEST_F(WaylandTest, InfoWindowShowsTranslucentBesideTheCursorAndTheMainWindowStaysActive) {
  ASSERT_NO_FATAL_FAILURE(StartWithBars());
  const QPoint rest = RestPoint();
  const QImage report = ActiveReport();
  SaveShot(report, "report");
  // The screen shows the main window as it draws itself, the report's bars included.
  const QImage own = Grab(Form1);
  int off = 0;
  for (int y = 0; y < own.height(); ++y) {
    for (int x = 0; x < own.width(); ++x) {
      const QPoint p = origin + QPoint(x, y);
      if (!CursorBox(rest).contains(p) && report.pixel(p) != own.pixel(x, y)) ++off;
    }
  }
  EXPECT_LT(off, own.width() * own.height() / 100) << "the screen does not show the main window";
  const int activeInk = TitleInk(report);
  ASSERT_LT(activeInk, 100) << "the main window's title is not dark: not active";

  // Over one bar, then straight over another: shown, then moved along.
  for (int index : {0, 3}) {
    SCOPED_TRACE(index);
    const QImage shown = ShowInfoOver(index, report, index == 0 ? "info" : "info-moved");
    EXPECT_TRUE(Form1->isActiveWindow());
    EXPECT_FALSE(Form3->isActiveWindow());
    EXPECT_EQ(QGuiApplication::focusWindow(), Form1->windowHandle());
    EXPECT_NEAR(TitleInk(shown), activeInk, 8) << "the main window's title turned grey";
  }

  // Texts that change while the window stays where it is keep one even tint.
  const QPoint cursor = OnScreen(Form1->Chart2, OnBar(3));
  const QRect place = InfoPlace(cursor);
  const QImage before = seat::Capture();
  Form3->Label2->SetCaption("Kopie zapasowe");
  Form3->Label4->SetCaption("1.00 KB (1024 b)");
  const std::vector<QRect> leftOut = {CursorBox(cursor), CursorBox(rest)};
  const QImage changed =
      CaptureWhen([&](const QImage& s) { return !Changes(before, s, leftOut).Box.isEmpty(); });
  ExpectBlended(Form3, report, changed, place.topLeft(), leftOut);

  // A click on its panel reaches it and hides it; the main window stays active.
  int clicks = 0;
  bool hiddenByClick = false;
  const TNotifyEvent formClick = Form3->Panel1->OnClick;
  Form3->Panel1->OnClick = [&](TObject* sender) {
    ++clicks;
    formClick(sender);
    hiddenByClick = !Form3->isVisible();
  };
  seat::ClickAt(place.topLeft() + QPoint(place.width() - 12, 115));
  EXPECT_TRUE(QTest::qWaitFor([&] { return clicks > 0; }, 5000));
  Form3->Panel1->OnClick = formClick;
  EXPECT_TRUE(hiddenByClick);
  EXPECT_TRUE(Form1->isActiveWindow());

  // Off the bars it hides: the screen shows the report as before.
  const QPoint offBars = OnScreen(Form1->Chart2, OnBar(-1));
  seat::MoveTo(offBars);
  ASSERT_TRUE(QTest::qWaitFor([] { return !Form3->isVisible(); }, 5000));
  const std::vector<QRect> cursors = {CursorBox(rest), CursorBox(offBars)};
  const QImage hidden =
      CaptureWhen([&](const QImage& s) { return Changes(report, s, cursors).Box.isEmpty(); });
  EXPECT_EQ(Changes(report, hidden, cursors).Box, QRect());
}

TEST_F(WaylandTest, AboutWindowIsAModalDialogOfTheMainWindow) {
  ASSERT_NO_FATAL_FAILURE(StartWithBars());
  const QImage before = ActiveReport();
  const int activeInk = TitleInk(before);
  bool checked = false;
  QTimer poll;
  poll.callOnTimeout([&] {
    if (Form2 == nullptr || !Form2->isVisible()) return;
    poll.stop();
    CheckAbout(Form2, before, activeInk);
    checked = true;
    // A failed check may leave it open: close it, so that the test goes on.
    if (Form2 != nullptr && Form2->ModalResult() == mrNone) Form2->SetModalResult(mrCancel);
  });
  poll.start(50);
  seat::ClickAt(OnScreen(Form1->Label12, QPoint(10, 7)));
  EXPECT_TRUE(QTest::qWaitFor([&] { return checked && Form2 == nullptr; }, 30000));
  poll.stop();
  // Closed, it hands the activation back to the main window.
  EXPECT_TRUE(QTest::qWaitFor([] { return Form1->isActiveWindow(); }, 5000));
  EXPECT_NEAR(TitleInk(ActiveReport()), activeInk, 8);
}

// Last: the windows it makes would change where the compositor puts those of the tests above.
// Over a bar near the bottom of the screen the info window is lifted so that its bottom stays
// on the screen, as on X11. A window cannot learn where it lies on a Wayland screen: the info
// window keeps its bottom on the main window's, which the compositor keeps on the screen.
TEST_F(WaylandTest, InfoWindowNearTheBottomOfTheScreenKeepsItsBottomOnIt) {
  ASSERT_NO_FATAL_FAILURE(StartWithBars());
  // The main window reaching down to a few rows above the screen's bottom.
  const QSize screen = seat::Capture().size();
  const int output = screen.height() - 32;  // the compositor's output, above the X screen's strip
  Form1->resize(Form1->width(), output - 8 - origin.y());
  ASSERT_TRUE(QTest::qWaitFor([&] { return origin.y() + Form1->height() == output - 8; }, 5000));
  QTest::qWait(200);
  ASSERT_NO_FATAL_FAILURE(FindOrigin());
  const int mainBottom = origin.y() + Form1->height();
  ASSERT_LE(mainBottom, output);
  // Finding the window may have passed over a bar: off the bars the info window hides.
  seat::MoveTo(OnScreen(Form1->Chart2, OnBar(-1)));
  ASSERT_TRUE(QTest::qWaitFor([] { return !Form3->isVisible(); }, 5000));
  seat::ClickAt(RestPoint());
  ActiveReport();
  // The window drawn at its new size: two captures alike.
  QImage before = seat::Capture();
  for (int i = 0; i < 25; ++i) {
    QTest::qWait(200);
    const QImage again = seat::Capture();
    if (Changes(before, again, {CursorBox(RestPoint())}).Box.isEmpty()) break;
    before = again;
  }

  // The lowest point over a bar.
  TChart* chart = Form1->Chart2;
  const int x = chart->width() / 8;
  int y = chart->height() - 1;
  while (y > 0 && Form1->Series2->Clicked(x, y) < 0) --y;
  ASSERT_GT(y, chart->height() / 2);
  const QPoint cursor = OnScreen(chart, QPoint(x, y));
  ASSERT_GT(cursor.y() + 16 + Form3->height(), output) << "the window would reach below it";
  seat::MoveTo(cursor);
  ASSERT_TRUE(QTest::qWaitFor([] { return Form3->isVisible(); }, 5000));
  const QRect expected = InfoPlace(cursor);
  ASSERT_EQ(expected.bottom(), mainBottom - 1);
  const std::vector<QRect> leftOut = {CursorBox(cursor), CursorBox(RestPoint())};
  const QImage shown =
      CaptureWhen([&](const QImage& s) { return Changes(before, s, leftOut).Box == expected; });
  SaveShot(shown, "info-bottom");
  const QRect place = Changes(before, shown, leftOut).Box;
  EXPECT_EQ(place, expected) << "cursor at " << cursor.x() << "," << cursor.y()
                             << ", the main window's bottom at " << mainBottom;
  EXPECT_LE(place.bottom(), output - 1) << "cut off at the bottom of the screen";
  EXPECT_EQ(place.height(), Form3->height());
}

}  // namespace
}  // namespace apptest
