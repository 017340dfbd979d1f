// Labels, check boxes, fonts, colours, hints, events and the exception box of the handlers.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QStringView>
#include <QTest>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"
#include "vcl/Text.h"

namespace {

// Checks the basic controls from both sides: the values they report themselves and the Qt state or
// pixels that result. The window tests build a BlueWindow, put controls on its panel, act on them
// with simulated events or setters, and then read properties or a grabbed image; the text, colour
// and canvas tests call the code directly. Exceptions thrown by handlers are recorded through the
// global Application's sink, which has to be put back before a test ends. TColor keeps blue in the
// high byte, so CC, 8A, 00 is red 0, green 138, blue 204.
constexpr TColor kBlue = 0x00CC8A00;  // RGB(0, 138, 204)

// Collects what the exception box would show.
class ExceptionCatcher {
 public:
  // The sink installed here holds this object's address, so the catcher has to outlive any handler
  // that may throw. The earlier sink is saved first and comes back in the destructor.
  ExceptionCatcher() : previous_(Application->ExceptionSink) {
    Application->ExceptionSink = [this](const std::string& title, const std::string& message) {
      shown.emplace_back(title, message);
    };
  }
  // Writes to whatever Application points to at that moment, so a test that redirects the global
  // must point it back before the catcher goes out of scope.
  ~ExceptionCatcher() { Application->ExceptionSink = previous_; }
  std::vector<std::pair<std::string, std::string>> shown;

 private:
  std::function<void(const std::string&, const std::string&)> previous_;
};

// A 300 by 120 form filled by one flat panel that takes its blue from the form. With no bevel and
// alClient, panel and form coordinates coincide, so a place on the panel is also the pixel in a
// grab of the form.
struct BlueWindow {
  std::unique_ptr<TForm> form = std::make_unique<TForm>(nullptr);
  TPanel* panel;
  BlueWindow() {
    form->SetClientWidth(300);
    form->SetClientHeight(120);
    form->SetColor(kBlue);
    panel = new TPanel(form.get());
    panel->SetBevelOuter(bvNone);
    panel->SetParentColor(true);
    panel->SetAlign(alClient);
    // Comes last, when size, colour and panel are already set, so creation sees the finished
    // window.
    form->FireCreate();
  }
};

// Columns of `image` in [x0, x1) that hold a pixel close to `color` (text is antialiased).
int ColumnsWith(const QImage& image, QColor color, int x0, int x1) {
  // The three channel differences are summed and must stay below 120. Against white, grey 216
  // gives 117 and counts, while grey 215 gives 120 and does not. The blue ground is 255 + 117 + 51
  // = 423 away, so it is never taken for white text.
  const auto near = [&](QColor c) {
    return std::abs(c.red() - color.red()) + std::abs(c.green() - color.green()) +
               std::abs(c.blue() - color.blue()) <
           120;
  };
  int count = 0;
  for (int x = x0; x < x1; ++x) {
    for (int y = 0; y < image.height(); ++y) {
      if (near(image.pixelColor(x, y))) {
        ++count;
        // One hit is enough for a column, so the result is a number of columns, not of pixels, and
        // cannot exceed x1 - x0.
        break;
      }
    }
  }
  return count;
}

// Each row pairs raw bytes with the text to show. Control bytes move up to the Unicode control
// pictures, for example 0x0A to U+240A, and DEL becomes U+2421. Bytes that form no valid UTF-8
// give one U+FFFD each, so the two bytes of the overlong slash give two marks. Invisible
// formatting characters appear as their code between angle quotes.
TEST(DisplayText, ShowsEveryByteVisibly) {
  struct {
    std::string raw;
    QString shown;
  } const cases[] = {
      {"Łąka", QString::fromUtf8("Łąka")},
      {"a\nb", QString::fromUtf8("a\u240Ab")},
      {"tab\there", QString::fromUtf8("tab\u2409here")},
      {std::string("x\x01y", 3), QString::fromUtf8("x\u2401y")},
      {"del\x7F", QString::fromUtf8("del\u2421")},
      {"bad\xFFname", QString::fromUtf8("bad\uFFFDname")},
      {"\xC5", QString::fromUtf8("\uFFFD")},                      // cut sequence
      {"\xC0\xAF", QString::fromUtf8("\uFFFD\uFFFD")},            // overlong '/'
      {"\xED\xA0\x80", QString::fromUtf8("\uFFFD\uFFFD\uFFFD")},  // a surrogate
      {"line\xE2\x80\xA8sep", QString::fromUtf8("line\u2424sep")},
      {"emoji \xF0\x9F\x93\x81", QString::fromUtf8("emoji \U0001F4C1")},
      // At the start of a name U+FFFE is a character, no byte order mark.
      {"\xEF\xBF\xBEname", QStringView(u"\uFFFEname").toString()},
      // Characters that draw nothing but change how the text reads show as their code.
      {"bidi\u202Eevil.txt", QString::fromUtf8("bidi\u2039U+202E\u203Aevil.txt")},
      {"\u202Aa\u202Bb\u202Cc\u202Dd", QString::fromUtf8("\u2039U+202A\u203Aa\u2039U+202B\u203Ab"
                                                         "\u2039U+202C\u203Ac\u2039U+202D\u203Ad")},
      {"\u2066x\u2067y\u2068z\u2069", QString::fromUtf8("\u2039U+2066\u203Ax\u2039U+2067\u203Ay"
                                                        "\u2039U+2068\u203Az\u2039U+2069\u203A")},
      {"lrm\u200Erlm\u200Falm\u061C", QString::fromUtf8("lrm\u2039U+200E\u203Arlm\u2039U+200F\u203A"
                                                        "alm\u2039U+061C\u203A")},
      {"a\u200Bb\u200Cc\u200Dd\u2060e",
       QString::fromUtf8("a\u2039U+200B\u203Ab\u2039U+200C\u203Ac"
                         "\u2039U+200D\u203Ad\u2039U+2060\u203Ae")},
      // U+FEFF is a zero-width character too, also where a byte order mark would stand.
      {"\xEF\xBB\xBFname", QString::fromUtf8("\u2039U+FEFF\u203Aname")},
      // Right-to-left letters are text, not controls: they stay as they are.
      {"\u05E9\u05DC\u05D5\u05DD.txt", QString::fromUtf8("\u05E9\u05DC\u05D5\u05DD.txt")},
  };
  for (const auto& c : cases) EXPECT_EQ(DisplayText(c.raw), c.shown) << c.raw;
  // The way back is checked on text that is shown unchanged. It cannot hold for broken bytes,
  // because 0xFF and a cut 0xC5 both show as the same U+FFFD.
  EXPECT_EQ(FromDisplayText(DisplayText("Pokaż rozmiar katalogu")), "Pokaż rozmiar katalogu");
}

// A stop is added only when the text has none at its end, and an empty text stays empty rather
// than turning into a lone dot. The handler tests below expect their messages in this form.
TEST(ExceptionText, AddsAFullStopWhereThereIsNone) {
  EXPECT_EQ(ExceptionDisplayText("x"), "x.");
  EXPECT_EQ(ExceptionDisplayText("x."), "x.");
  EXPECT_EQ(ExceptionDisplayText("Brak dostępu"), "Brak dostępu.");
  EXPECT_EQ(ExceptionDisplayText(""), "");
}

TEST(Handlers, ExceptionsReachTheExceptionBoxAndTheLoopGoesOn) {
  ExceptionCatcher catcher;
  Application->SetTitle("Varnelo");
  BlueWindow w;
  auto* label = new TLabel(w.panel);
  label->SetBounds(10, 10, 50, 14);
  label->SetCaption("kliknij");
  int clicks = 0;
  // The counter goes up before the throw, so failing calls count too. The first three clicks throw
  // a VCL exception, a standard exception and a plain int; the fourth returns normally and shows
  // that clicks still arrive after the failures.
  label->OnClick = [&](TObject*) {
    ++clicks;
    if (clicks == 1) throw Exception("Nie można otworzyć");
    if (clicks == 2) throw std::runtime_error("boom.");
    if (clicks == 3) throw 42;
  };
  for (int i = 0; i < 4; ++i) QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(clicks, 4);
  // Four clicks but three entries, as the last one threw nothing. This is an ASSERT because the
  // lines below index into the vector.
  ASSERT_EQ(catcher.shown.size(), 3u);
  EXPECT_EQ(catcher.shown[0],
            std::make_pair(std::string("Varnelo"), std::string("Nie można otworzyć.")));
  EXPECT_EQ(catcher.shown[1].second, "boom.");
  // An int carries no message, so the box gets an empty text, which stays without a full stop.
  EXPECT_EQ(catcher.shown[2].second, "");
}

TEST(Handlers, CreationHandlerExceptionIsShownAndCreationGoesOn) {
  ExceptionCatcher catcher;
  TApplication app;
  struct Failing : TForm {
    // The handler is set in the constructor, so it is already in place when CreateForm fires the
    // creation event.
    explicit Failing(TApplication* owner) : TForm(owner) {
      OnCreate = [](TObject*) { throw Exception("no layout"); };
    }
  };
  Failing* form = nullptr;
  TApplication* saved = Application;
  // The global points to the local application while the form is created. That application has a
  // sink of its own, so the sink below passes messages on to the catcher's list and drops the
  // title.
  Application = &app;
  app.ExceptionSink = [&](const std::string&, const std::string& m) {
    catcher.shown.emplace_back("", m);
  };
  app.CreateForm(form);
  // Has to come before the assertions: a failing ASSERT leaves the test at once, and the catcher's
  // destructor would then write to the local application, which is destroyed before it.
  Application = saved;
  ASSERT_NE(form, nullptr);
  // The form is assigned and becomes the main form although its creation handler threw.
  EXPECT_EQ(app.MainForm(), form);
  ASSERT_EQ(catcher.shown.size(), 1u);
  EXPECT_EQ(catcher.shown[0].second, "no layout.");
}

TEST(Label, AutoSizeFitsTheTextAndFixedWidthCutsIt) {
  BlueWindow w;
  const std::string path = "/home/użytkownik/bardzo/długa/ścieżka/do/katalogu/z/danymi/";
  auto* fitted = new TLabel(w.panel);
  fitted->SetBounds(10, 10, 20, 14);
  fitted->SetCaption(path);
  // The width of 20 given by SetBounds does not last: with auto-size on, setting the caption makes
  // the label exactly as wide as its text.
  EXPECT_EQ(fitted->Width(), fitted->TextWidth(path));
  EXPECT_GT(fitted->Width(), 200);
  fitted->SetCaption("");
  // An empty caption keeps the width of one blank, so the label does not shrink to nothing.
  EXPECT_EQ(fitted->Width(), fitted->TextWidth(" "));

  auto* whole = new TLabel(w.panel);
  whole->SetBounds(10, 70, 10, 14);
  whole->Font()->SetColor(clWhite);
  whole->SetCaption(path);
  auto* cut = new TLabel(w.panel);
  // Auto-size goes off before the caption is set; otherwise the caption would widen the label and
  // the width of 100 would be lost.
  cut->SetAutoSize(false);
  // Takes the height of the uncut label, so that the two grabbed images can be compared pixel by
  // pixel.
  cut->SetBounds(10, 40, 100, whole->Height());
  cut->Font()->SetColor(clWhite);
  cut->SetCaption(path);
  EXPECT_EQ(cut->Width(), 100);
  EXPECT_EQ(cut->Caption(), path);
  // The text runs on to the right edge and is cut there, exactly as the start of the whole text
  // looks: no ellipsis.
  const QImage image = cut->grab().toImage();
  // Looks at the last ten columns only: white in more than five of them means the text reaches the
  // right edge.
  EXPECT_GT(ColumnsWith(image, Qt::white, 90, 100), 5);
  EXPECT_EQ(image, whole->grab().toImage().copy(0, 0, 100, whole->Height()));
}

TEST(Label, OpaqueTakesTheParentColourTransparentShowsWhatIsBehind) {
  BlueWindow w;
  auto* stripe = new TPanel(w.panel);  // something behind the labels that is not blue
  stripe->SetBevelOuter(bvNone);
  stripe->SetColor(clYellow);
  stripe->SetBounds(0, 0, 300, 60);
  auto* opaque = new TLabel(stripe);
  opaque->SetParentColor(false);
  opaque->SetColor(kBlue);
  opaque->SetBounds(10, 10, 40, 14);
  // The captions are blanks, so no letter can cover the sampled pixels. Each sample lies two
  // pixels inside its label: (12, 12) for the one at (10, 10), (102, 12) for the one at (100, 10).
  opaque->SetCaption("  ");
  auto* transparent = new TLabel(stripe);
  transparent->SetTransparent(true);
  transparent->SetBounds(100, 10, 40, 14);
  transparent->SetCaption("  ");
  auto* parentColoured = new TLabel(w.panel);
  parentColoured->SetBounds(10, 80, 40, 14);
  parentColoured->SetCaption("  ");
  w.form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w.form.get()));
  const QImage image = w.form->grab().toImage();
  EXPECT_EQ(image.pixelColor(12, 12), ToQColor(kBlue));
  EXPECT_EQ(image.pixelColor(102, 12), ToQColor(clYellow));
  EXPECT_EQ(image.pixelColor(12, 82), ToQColor(kBlue));
  // The pixel alone would look the same if the label were transparent, since the panel behind it
  // is blue too, so the label's own colour is checked as well.
  EXPECT_EQ(parentColoured->Color(), kBlue);
}

TEST(Label, ClicksEnterAndLeaveReachTheHandlers) {
  BlueWindow w;
  auto* link = new TLabel(w.panel);
  link->SetBounds(10, 10, 50, 14);
  link->SetCaption("o programie");
  link->SetCursor(crHandPoint);
  std::vector<std::string> events;
  link->OnClick = [&](TObject* sender) {
    EXPECT_EQ(sender, static_cast<TObject*>(link));
    events.push_back("click");
  };
  link->OnMouseEnter = [&](TObject*) { events.push_back("enter"); };
  link->OnMouseLeave = [&](TObject*) { events.push_back("leave"); };
  int panelClicks = 0;
  w.panel->OnClick = [&](TObject*) { ++panelClicks; };
  QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(3, 3));
  // Enter and leave are sent straight to the label, which keeps the test independent of where the
  // real pointer is.
  QEnterEvent enter(QPointF(3, 3), QPointF(3, 3), QPointF(3, 3));
  QApplication::sendEvent(link, &enter);
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(link, &leave);
  EXPECT_EQ(events, (std::vector<std::string>{"click", "enter", "leave"}));
  EXPECT_EQ(panelClicks, 0);  // the label takes its own clicks
  EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor);
  // A press that ends outside the label is no click.
  QTest::mousePress(link, Qt::LeftButton, {}, QPoint(3, 3));
  // The position counts from the label's corner, so x = 300 lies far outside it. The number of
  // clicks must stay at the one made above.
  QTest::mouseRelease(link, Qt::LeftButton, {}, QPoint(300, 3));
  EXPECT_EQ(std::count(events.begin(), events.end(), "click"), 1);
  QTest::mouseClick(w.panel, Qt::LeftButton, {}, QPoint(200, 100));
  EXPECT_EQ(panelClicks, 1);
}

// The hint is stored at once but reaches Qt's tool tip only while ShowHint is on. It passes
// through the display form, so a line feed shows as U+240A and does not break the tip into two
// lines.
TEST(Hint, ShowsOnlyWhenShowHintIsOn) {
  BlueWindow w;
  auto* label = new TLabel(w.panel);
  label->SetHint("/ścieżka\ndruga");
  EXPECT_TRUE(label->toolTip().isEmpty());
  label->SetShowHint(true);
  EXPECT_EQ(label->toolTip(), QString::fromUtf8("/ścieżka\u240Adruga"));
  label->SetShowHint(false);
  EXPECT_TRUE(label->toolTip().isEmpty());
}

// OnClick follows the state, not the mouse: a change made from code fires it as well. The state
// goes on by code, off by the mouse and on by the space bar, which makes three calls; setting it
// to the value it has makes none.
TEST(CheckBox, ClickFiresOnEveryChangeOfState) {
  BlueWindow w;
  auto* box = new TCheckBox(w.panel);
  box->SetBounds(160, 27, 49, 17);
  box->SetCaption("Auto");
  int clicks = 0;
  box->OnClick = [&](TObject*) { ++clicks; };
  box->SetChecked(true);
  EXPECT_EQ(clicks, 1);
  box->SetChecked(true);  // no change, no click
  EXPECT_EQ(clicks, 1);
  QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, 8));
  EXPECT_FALSE(box->Checked());
  EXPECT_EQ(clicks, 2);
  QTest::keyClick(box, Qt::Key_Space);
  EXPECT_TRUE(box->Checked());
  EXPECT_EQ(clicks, 3);
  box->SetCaption("R&D");
  EXPECT_EQ(box->Caption(), "R&D");
  // Qt reads a single ampersand in a button text as a shortcut mark, so it is doubled for Qt while
  // Caption gives back the plain text.
  EXPECT_EQ(box->text(), QString("R&&D"));
}

TEST(CheckBox, WhiteCaptionShowsOnTheBlue) {
  BlueWindow w;
  auto* box = new TCheckBox(w.panel);
  box->SetBounds(10, 10, 80, 17);
  box->Font()->SetColor(clWhite);
  box->SetCaption("Auto");
  w.form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w.form.get()));
  const QImage image = box->grab().toImage();
  // Counting starts at column 25 to leave out the tick box at the left, whose own light pixels are
  // not caption text.
  EXPECT_GT(ColumnsWith(image, Qt::white, 25, 80), 5);
  EXPECT_EQ(image.pixelColor(79, 1), ToQColor(kBlue));
}

// Text and text are two different things here: the first returns the raw bytes, the second what Qt
// displays. The raw value must be kept apart, because the replaced 0xFF could not be recovered
// from the display.
TEST(Edit, KeepsTheRawTextAndShowsItsDisplayForm) {
  BlueWindow w;
  auto* edit = new TEdit(w.panel);
  edit->SetReadOnly(true);
  const std::string raw = "/dane/z\xFFle\nnazwa/";
  edit->SetText(raw);
  EXPECT_EQ(edit->Text(), raw);
  EXPECT_EQ(edit->text(), QString::fromUtf8("/dane/z\uFFFDle\u240Anazwa/"));
  EXPECT_TRUE(edit->isReadOnly());
}

TEST(Fonts, ChildrenWithParentFontFollowTheirParent) {
  BlueWindow w;
  auto* header = new TPanel(w.panel);
  auto* child = new TLabel(header);
  auto* own = new TLabel(header);
  // Changing its own font cuts the label off from its parent's, so the header's later white and
  // bold do not reach it. A negative height gives the letter size in pixels, here 19.
  own->Font()->SetHeight(-19);
  EXPECT_FALSE(own->ParentFont());
  header->Font()->SetColor(clWhite);
  header->Font()->SetStyle(fsBold);
  EXPECT_TRUE(child->ParentFont());
  EXPECT_EQ(child->Font()->Color(), clWhite);
  EXPECT_TRUE(child->font().bold());
  EXPECT_EQ(child->palette().color(QPalette::WindowText), QColor(Qt::white));
  EXPECT_EQ(own->Font()->Color(), clWindowText);
  EXPECT_EQ(own->font().pixelSize(), 19);
  // A control created under a parent starts with the parent's font.
  auto* later = new TLabel(header);
  EXPECT_EQ(later->Font()->Color(), clWhite);
  EXPECT_EQ(later->Font()->Style(), fsBold);
}

TEST(Fonts, StyleSizeAndFaceReachTheQtFont) {
  TFont font;
  int changes = 0;
  font.OnChange = [&] { ++changes; };
  font.SetName("Arial");
  font.SetHeight(-11);
  font.SetStyle(fsUnderline | fsItalic);
  // One notification for each of the three setters; the two styles combined in one call count as
  // one change.
  EXPECT_EQ(changes, 3);
  const QFont q = font.ToQFont();
  EXPECT_EQ(q.pixelSize(), 11);
  EXPECT_TRUE(q.underline());
  EXPECT_TRUE(q.italic());
  EXPECT_FALSE(q.bold());
  EXPECT_EQ(q.family(), QString("Arial"));
}

TEST(Colours, ParentColourFollowsTheParent) {
  BlueWindow w;
  auto* inner = new TPanel(w.panel);
  inner->SetParentColor(true);
  auto* label = new TLabel(inner);
  EXPECT_EQ(inner->Color(), kBlue);
  EXPECT_EQ(label->Color(), kBlue);
  // The new colour is set on the form alone and has to pass through the panel and the inner panel
  // down to the label, each of which takes its parent's colour.
  w.form->SetColor(clRed);
  EXPECT_EQ(w.panel->Color(), clRed);
  EXPECT_EQ(inner->Color(), clRed);
  EXPECT_EQ(label->Color(), clRed);
  // Qt fills a child widget with its palette's window colour only when this flag is set, so the
  // flag and the palette are both checked.
  EXPECT_TRUE(inner->autoFillBackground());
  EXPECT_EQ(inner->palette().color(QPalette::Window), QColor(255, 0, 0));
}

TEST(Colours, ValuesAndTexts) {
  EXPECT_EQ(ToQColor(kBlue), QColor(0, 138, 204));
  // FA is the blue byte, so it comes out as the last component, 250.
  EXPECT_EQ(ToQColor(0x00FAFFFF), QColor(255, 255, 250));
  EXPECT_EQ(FromQColor(QColor(0, 164, 242)), 0x00F2A400);
  // Three notations are read: hexadecimal after a dollar sign, decimal and a colour's name.
  // 13404672 is 0x00CC8A00 in decimal. Other text throws.
  EXPECT_EQ(StringToColor("$00FFEAD7"), 0x00FFEAD7);
  EXPECT_EQ(StringToColor("13404672"), kBlue);
  EXPECT_EQ(StringToColor("clWhite"), clWhite);
  EXPECT_THROW(StringToColor("blue-ish"), Exception);
  // System colours have no fixed value; they are looked up in the application's palette.
  EXPECT_EQ(ToQColor(clWindowText), QApplication::palette().color(QPalette::WindowText));
  EXPECT_EQ(ToQColor(clHighlight), QApplication::palette().color(QPalette::Highlight));
  EXPECT_EQ(ToQColor(clWindow), QApplication::palette().color(QPalette::Base));
}

TEST(Cursor, IdentifiersMapToQtShapes) {
  BlueWindow w;
  auto* label = new TLabel(w.panel);
  label->SetCursor(crVSplit);
  EXPECT_EQ(label->cursor().shape(), Qt::SplitVCursor);
  label->SetCursor(crHSplit);
  EXPECT_EQ(label->cursor().shape(), Qt::SplitHCursor);
  label->SetCursor(crDefault);
  // The default cursor removes the widget's own cursor instead of setting an arrow, so the label
  // again shows its parent's.
  EXPECT_FALSE(label->testAttribute(Qt::WA_SetCursor));
  Screen->SetCursor(crHourGlass);
  ASSERT_NE(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
  // Qt keeps override cursors on a stack. Setting the hourglass a second time must not push
  // another one, or the single return to crDefault below would leave one behind.
  Screen->SetCursor(crHourGlass);
  Screen->SetCursor(crDefault);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(Canvas, TextOutAtTopLeftWithABoxUnderSolidBrush) {
  QImage image(100, 30, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  TCanvas canvas(&painter);
  canvas.Brush()->SetColor(kBlue);
  canvas.Font()->SetColor(clWhite);
  canvas.TextOut(10, 5, "Wykres");
  const int width = canvas.TextWidth("Wykres");
  // Under a clear brush the fill of the whole image must do nothing; otherwise it would cover the
  // text box and the white pixels checked around it.
  canvas.Brush()->SetStyle(bsClear);
  canvas.FillRect(TRect{0, 0, 100, 30});  // a clear brush fills nothing
  painter.end();
  EXPECT_EQ(image.pixelColor(10, 5), ToQColor(kBlue));
  // The box covers x from 10 to 10 + width - 1, so this is its last column.
  EXPECT_EQ(image.pixelColor(10 + width - 1, 5), ToQColor(kBlue));
  EXPECT_EQ(image.pixelColor(10 + width + 1, 5), QColor(Qt::white));
  EXPECT_EQ(image.pixelColor(9, 5), QColor(Qt::white));
  EXPECT_GT(ColumnsWith(image, Qt::white, 10, 10 + width), 3);
}

TEST(Canvas, FocusRectangleTwiceLeavesNoTrace) {
  QImage image(20, 10, QImage::Format_RGB32);
  image.fill(QColor(0, 138, 204));
  const QImage before = image.copy();
  QPainter painter(&image);
  TCanvas canvas(&painter);
  canvas.DrawFocusRect(TRect{2, 2, 18, 8});
  painter.end();
  EXPECT_NE(image, before);
  EXPECT_NE(image.pixelColor(2, 2), QColor(0, 138, 204));
  EXPECT_EQ(image.pixelColor(3, 2), QColor(0, 138, 204));  // dotted
  // A new painter and canvas draw the second rectangle, so the undoing depends on the pixels
  // already in the image and not on anything the first canvas remembers.
  QPainter again(&image);
  TCanvas canvas2(&again);
  canvas2.DrawFocusRect(TRect{2, 2, 18, 8});
  again.end();
  EXPECT_EQ(image, before);
}

}  // namespace
