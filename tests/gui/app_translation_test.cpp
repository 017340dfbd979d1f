// The English translation is complete: every text of the program has a finished English text in
// the form the layout needs, and every text the windows show under English (captions, hints,
// menu items, the grid's header, the pie's labels, window titles, what screen readers read) is
// either a translation or data: a path, a size, a count, a name from the disk.
#include <QAbstractButton>
#include <QAccessible>
#include <QLabel>
#include <QRegularExpression>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/aboutformex.h"
#include "gui/app_language_support.h"
#include "vcl/Text.h"

namespace apptest {
namespace {

// Texts that read the same in both languages.
const std::set<std::string> kSameInBothLanguages = {"Auto", "info"};

bool HasPolishLetter(const std::string& text) {
  static const QRegularExpression polish(QStringLiteral("[ąćęłńóśźżĄĆĘŁŃÓŚŹŻ]"));
  return polish.match(QString::fromStdString(text)).hasMatch();
}

std::vector<std::string> Markers(const std::string& text) {
  static const QRegularExpression marker(QStringLiteral("%\\d+"));
  std::vector<std::string> markers;
  for (const auto& match : marker.globalMatch(QString::fromStdString(text))) {
    markers.push_back(match.captured().toStdString());
  }
  std::sort(markers.begin(), markers.end());
  return markers;
}

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

TEST(EnglishTranslation, EveryTextHasAFinishedEnglishTextInTheFormTheLayoutNeeds) {
  const std::vector<TranslatedMessage> messages = EnglishMessages();
  ASSERT_FALSE(messages.empty()) << "translations/varnelo_en.ts has no messages";
  for (const TranslatedMessage& m : messages) {
    SCOPED_TRACE(m.Context + ": \"" + m.Source + "\" -> \"" + m.Translation + "\"");
    EXPECT_EQ(m.State, "") << "the translation is not finished";
    EXPECT_FALSE(m.Translation.empty());
    if (kSameInBothLanguages.count(m.Source) != 0) {
      EXPECT_EQ(m.Translation, m.Source);
    } else {
      EXPECT_NE(m.Translation, m.Source) << "not translated";
    }
    EXPECT_FALSE(HasPolishLetter(m.Translation));
    EXPECT_EQ(Markers(m.Translation), Markers(m.Source)) << "the arguments differ";
    EXPECT_EQ(EndsWith(m.Translation, " "), EndsWith(m.Source, " ")) << "the trailing blank";
    EXPECT_EQ(EndsWith(m.Translation, " :") || EndsWith(m.Translation, " : "),
              EndsWith(m.Source, " :") || EndsWith(m.Source, " : "))
        << "the caption's \" :\"";
  }
}

// A text as a name reads it: without the blanks around it and a closing colon.
QString Plain(const QString& text) {
  return AccessibleCaption(text);
}

class ShownInEnglishTest : public LanguageTest {
 protected:
  // Each English text of the translation as a pattern of the whole text, its arguments
  // standing for anything.
  static std::vector<QRegularExpression> TranslationPatterns() {
    std::vector<QRegularExpression> patterns;
    static const QRegularExpression marker(QStringLiteral("%\\d+"));
    for (const TranslatedMessage& m : EnglishMessages()) {
      QStringList pieces = Plain(QString::fromStdString(m.Translation)).split(marker);
      for (QString& piece : pieces) piece = QRegularExpression::escape(piece);
      patterns.emplace_back(QRegularExpression::anchoredPattern(pieces.join(QStringLiteral(".+"))));
    }
    return patterns;
  }

  bool IsTranslation(const QString& text) const {
    for (const QRegularExpression& pattern : translations) {
      if (pattern.match(Plain(text)).hasMatch()) return true;
    }
    return false;
  }

  // Data: what the program writes of numbers (sizes, counts, shares, the exact byte counts of
  // the bar info window, the charts' value texts), and what comes from the disk and the build.
  bool IsData(const QString& text) const {
    static const QRegularExpression number(QStringLiteral(
        R"(^(\d+|\d+[.,]\d\d (B|KB|MB|GB)( \(\d+ b\))?(, \d+([.,]\d+)? %)?|\d+[.,]\d\d %)$)"));
    return text.trimmed().isEmpty() || number.match(text).hasMatch() ||
           data.count(text.toStdString()) != 0;
  }

  void Check(const std::string& where, const QString& text) {
    ++checked;
    EXPECT_TRUE(IsTranslation(text) || IsData(text))
        << where << ": \"" << text.toStdString()
        << "\" is neither an English text of the translation nor data";
  }

  // What a screen reader reads of `iface` and everything below it.
  void CheckAccessible(const std::string& where, QAccessibleInterface* iface) {
    for (const QAccessible::Text t :
         {QAccessible::Name, QAccessible::Description, QAccessible::Value}) {
      Check(where + " (read)", iface->text(t));
    }
    for (int i = 0; i < iface->childCount(); ++i) {
      if (QAccessibleInterface* child = iface->child(i)) CheckAccessible(where, child);
    }
  }

  // Everything a window shows as text: its title, the labels and buttons, the hints, and what
  // screen readers read of it.
  void CheckWindow(QWidget* window) {
    const std::string name = window->objectName().toStdString();
    Check(name + " title", window->windowTitle());
    for (QWidget* widget : window->findChildren<QWidget*>()) {
      const std::string where = name + "." + widget->objectName().toStdString();
      if (auto* label = qobject_cast<QLabel*>(widget)) Check(where, label->text());
      if (auto* button = qobject_cast<QAbstractButton*>(widget)) Check(where, button->text());
      Check(where + " hint", widget->toolTip());
    }
    CheckAccessible(name, QAccessible::queryAccessibleInterface(window));
  }

  std::vector<QRegularExpression> translations = TranslationPatterns();
  std::set<std::string> data;
  int checked = 0;
};

TEST_F(ShownInEnglishTest, EveryTextTheWindowsShowIsATranslationOrData) {
  ASSERT_TRUE(UseLocale("en_US.UTF-8"));
  const std::string dir = tree.Dir("drive/start");
  tree.File("drive/start/projekt/alfa/f", 1536);
  tree.File("drive/start/projekt/beta/f", 512);
  SetDiskSpace(8192, 1000);
  Start(dir);
  Form1->ListBox1->SetItemIndex(1);
  ShowPanes(true, true, true);
  HoverABar();
  ASSERT_TRUE(Form3->isVisible());
  const auto about = std::make_unique<TForm2>(Application);
  data = {kExpectedCaption,
          VARNELO_AUTHOR_MAIL,
          VARNELO_HOMEPAGE,
          "/",
          drive,
          dir,
          dir + "projekt/",
          "..",
          "projekt",
          "alfa",
          "beta"};

  for (QWidget* window : std::initializer_list<QWidget*>{Form1, Form3, about.get()}) {
    CheckWindow(window);
  }
  for (TPopupMenu* menu : {Form1->PopupMenu1, Form1->PopupMenu2}) {
    for (int i = 0; i < menu->Count(); ++i) {
      if (menu->Items(i)->Caption() != "-") {
        Check("menu item", QString::fromStdString(menu->Items(i)->Caption()));
      }
    }
  }
  for (int col = 0; col < Form1->StringGrid1->ColCount(); ++col) {
    EXPECT_TRUE(IsTranslation(QString::fromStdString(Form1->StringGrid1->Cells(col, 0))));
    for (int row = 0; row < Form1->StringGrid1->RowCount(); ++row) {
      Check("grid cell", QString::fromStdString(Form1->StringGrid1->Cells(col, row)));
    }
  }
  for (TChartSeries* series :
       {static_cast<TChartSeries*>(Form1->Series1), static_cast<TChartSeries*>(Form1->Series2)}) {
    for (int i = 0; i < series->Count(); ++i) {
      Check("chart label", QString::fromStdString(series->Labels(i)));
    }
  }
  EXPECT_GT(checked, 100);
}

// The check above catches a text of the program that has no English: a Polish caption shows as
// itself, neither translated nor data.
TEST_F(ShownInEnglishTest, APolishTextIsNeitherATranslationNorData) {
  for (const TranslatedMessage& m : EnglishMessages()) {
    if (kSameInBothLanguages.count(m.Source) != 0) continue;
    const QString source = QString::fromStdString(m.Source);
    EXPECT_FALSE(IsTranslation(source) || IsData(source)) << m.Source;
  }
}

}  // namespace
}  // namespace apptest
