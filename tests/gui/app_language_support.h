// Helpers for the tests of the windows' language: a main window measured under a locale set as
// start-up sets it (and reset after the test), and the English translation as the repository
// holds it.
#pragma once

#include <QCursor>
#include <QFile>
#include <QXmlStreamReader>

#include <string>
#include <vector>

#include "gui/app_panes_support.h"
#include "vcl/Translation.h"

namespace apptest {

// The name start-up loads the translation under (varnelo.cpp).
inline constexpr char kTranslationName[] = "varnelo";

// One message of a translation file: the window it belongs to, the program's own text and its
// translation, with the state the translation tools gave it ("" when finished).
struct TranslatedMessage {
  std::string Context, Source, Translation, State;
};

// The messages of the English translation in the repository; none when it cannot be read.
inline std::vector<TranslatedMessage> EnglishMessages() {
  std::vector<TranslatedMessage> messages;
  QFile file(QStringLiteral(VARNELO_SOURCE_DIR "/translations/varnelo_en.ts"));
  if (!file.open(QIODevice::ReadOnly)) return messages;
  QXmlStreamReader xml(&file);
  std::string context;
  while (!xml.atEnd()) {
    if (xml.readNext() != QXmlStreamReader::StartElement) continue;
    if (xml.name() == QLatin1String("name")) context = xml.readElementText().toStdString();
    if (xml.name() == QLatin1String("message")) messages.push_back({context, {}, {}, {}});
    if (xml.name() == QLatin1String("source") && !messages.empty()) {
      messages.back().Source = xml.readElementText().toStdString();
    }
    if (xml.name() == QLatin1String("translation") && !messages.empty()) {
      messages.back().State =
          xml.attributes().value(QLatin1String("type")).toString().toStdString();
      messages.back().Translation = xml.readElementText().toStdString();
    }
  }
  if (xml.hasError())
    ADD_FAILURE() << "translations/varnelo_en.ts: " << xml.errorString().toStdString();
  return messages;
}

class LanguageTest : public PanesTest {
 protected:
  void TearDown() override {
    UnloadTranslation();
    PanesTest::TearDown();  // also gives the numbers the user's locale back
  }

  // The locale named as LANG names it, for the numbers and the windows' texts, as start-up takes
  // them. True when a translation was loaded.
  static bool UseLocale(const std::string& name) {
    platform::SetLocaleOverride(name);
    return LoadTranslation(kTranslationName, name);
  }

  // A directory "Rozmiar" (named as a text of the windows) with the subdirectories "Rozmiar"
  // (1536 bytes) and "Wykres" (512 bytes), a quarter of a drive of 8192 bytes, measured with all
  // three panes on.
  void StartAndMeasure() {
    const std::string dir = tree.Dir("drive/start");
    tree.File("drive/start/Rozmiar/Rozmiar/f", 1536);
    tree.File("drive/start/Rozmiar/Wykres/f", 512);
    SetDiskSpace(8192, 1000);
    Start(dir);
    Form1->ListBox1->SetItemIndex(Form1->ListBox1->FindExact("Rozmiar"));
    ShowPanes(true, true, true);
    ASSERT_EQ(Form1->Series2->Count(), 2);
  }

  // Moves the mouse onto a bar of the subdirectory chart, which brings up the bar info window.
  static void HoverABar() {
    TChart* chart = Form1->Chart2;
    // From off the chart first: a move to where the mouse already is would be no move.
    QCursor::setPos(Form1->mapToGlobal(QPoint(1, 1)));
    QTest::mouseMove(Form1, QPoint(1, 1));
    for (int y = 0; y < chart->height(); y += 2) {
      for (int x = 0; x < chart->width(); x += 4) {
        if (Form1->Series2->Clicked(x, y) < 0) continue;
        QCursor::setPos(chart->mapToGlobal(QPoint(x, y)));
        QTest::mouseMove(chart, QPoint(x, y));
        QApplication::processEvents();
        return;
      }
    }
    ADD_FAILURE() << "no bar to move onto";
  }
};

}  // namespace apptest
