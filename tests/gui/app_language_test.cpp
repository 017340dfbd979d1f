// The windows' texts under a locale: English under English locales; the program's own texts,
// exactly as they stand, under Polish, C, POSIX and every locale without a translation. Numbers
// follow the locale and names from the disk stay as they are; the English captions fit their
// places; start-up takes the language from the environment as Qt reads it.
#include <QAccessible>
#include <QLabel>
#include <QProcess>
#include <QProcessEnvironment>

#include <cctype>
#include <cstdio>
#include <iterator>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "app/aboutformex.h"
#include "gui/app_language_support.h"
#include "platform/Clock.h"

namespace apptest {
namespace {

struct WindowText {
  const char* What;
  const char* Polish;
  const char* English;
};

// Every text of the three windows, by where it shows (the titles that name the program and its
// version read alike in every language); YYYY stands for the current year.
const WindowText kWindowTexts[] = {
    {"Label3", "Dysk :", "Drive :"},
    {"Label4", "Bieżący katalog :", "Current directory :"},
    {"Label5", "Lista podkatalogów :", "Subdirectories :"},
    {"Label12", "o programie", "About"},
    {"CheckBox1", "Auto", "Auto"},
    {"CheckBox1 hint",
     "Po zaznaczeniu tej opcji proram będzie wyświetlał rozmiary podkatalogu po kliknięciu na "
     "wybrany podkatalog.",
     "When this option is ticked, clicking a subdirectory shows its size at once."},
    {"Label6", "Nazwa katalogu :", "Directory name :"},
    {"Label1", "Katalog zajmuje :", "Directory size :"},
    {"Label13", "Plików w katalogu :", "Number of files :"},
    {"Label15", "Podkatalogów w katalogu :", "Number of subdirectories :"},
    {"Label7", "Całkowita pojemność dysku :", "Total drive capacity :"},
    {"Label2", "Procent zajętego miejsca przez katalog :", "Directory's share of the drive :"},
    {"Label17", "Ilość wolnego miejsca na dysku :", "Free space on the drive :"},
    {"ComboBox1 name", "Dysk", "Drive"},
    {"Edit1 name", "Bieżący katalog", "Current directory"},
    {"ListBox1 name", "Lista podkatalogów", "Subdirectories"},
    {"Label8 name", "Nazwa katalogu", "Directory name"},
    {"Label18 name", "Ilość wolnego miejsca na dysku", "Free space on the drive"},
    {"Image2 name", "Otwarty katalog", "Open folder"},
    {"Image1 name", "Dysk twardy", "Hard disk"},
    {"Chart1 name", "Wykres", "Pie chart"},
    {"StringGrid1 name", "Lista podkatalogów", "Subdirectory list"},
    {"Chart2 name", "Wykres podkatalogów", "Subdirectory chart"},
    {"Pokarozmiarkatalogu1", "Pokaż rozmiar katalogu", "Show directory size"},
    {"Widok1", "Widok :", "View :"},
    {"Kolko1", "Wykres", "Pie chart"},
    {"Lista1", "Lista podkatalogów", "Subdirectory list"},
    {"Wykres21", "Wykres podkatalogów", "Subdirectory chart"},
    {"grid header 0", "Nazwa podkatalogu", "Subdirectory name"},
    {"grid header 1", "Rozmiar", "Size"},
    {"pie slice 0", "Rozmiar Katalogu ", "Directory size "},
    {"pie slice 1", "Reszta Dysku ", "Rest of the drive "},
    {"pie slice 0 name", "Rozmiar Katalogu", "Directory size"},
    {"Form3 title", "info", "info"},
    {"Form3 Label1", "Nazwa katalogu : ", "Directory name : "},
    {"Form3 Label3", "Rozmiar :", "Size :"},
    {"Form3 Label2 name", "Nazwa katalogu", "Directory name"},
    {"Form2 title", "o programie", "About"},
    {"Form2 Label2", "Autor programu :", "Author :"},
    {"Form2 Label3", "Zespół Varnelo", "The Varnelo team"},
    {"Form2 Label7", "Opis programu :", "Program description :"},
    {"Form2 Label6", "Copyright © YYYY Zespół Varnelo", "Copyright © YYYY the Varnelo team"},
};

std::string NameOf(QObject* object) {
  return QAccessible::queryAccessibleInterface(object)->text(QAccessible::Name).toStdString();
}

// What the windows show where kWindowTexts looks, after a report and a move onto a bar.
std::map<std::string, std::string> ShownTexts(const TForm2& about) {
  std::map<std::string, std::string> shown = {
      {"CheckBox1", Form1->CheckBox1->Caption()},
      {"CheckBox1 hint", Form1->CheckBox1->Hint()},
      {"Image2 name", NameOf(Form1->Image2)},
      {"Image1 name", NameOf(Form1->Image1)},
      {"grid header 0", Form1->StringGrid1->Cells(0, 0)},
      {"grid header 1", Form1->StringGrid1->Cells(1, 0)},
      {"pie slice 0", Form1->Series1->Labels(0)},
      {"pie slice 1", Form1->Series1->Labels(1)},
      {"pie slice 0 name", QAccessible::queryAccessibleInterface(Form1->Chart1)
                               ->child(0)
                               ->text(QAccessible::Name)
                               .toStdString()},
      {"Form3 title", Form3->Caption()},
      {"Form3 Label1", Form3->Label1->Caption()},
      {"Form3 Label3", Form3->Label3->Caption()},
      {"Form3 Label2 name", NameOf(Form3->Label2)},
      {"Form2 title", about.Caption()},
      {"Form2 Label2", about.Label2->Caption()},
      {"Form2 Label3", about.Label3->Caption()},
      {"Form2 Label7", about.Label7->Caption()},
  };
  for (TLabel* label :
       {Form1->Label3, Form1->Label4, Form1->Label5, Form1->Label12, Form1->Label6, Form1->Label1,
        Form1->Label13, Form1->Label15, Form1->Label7, Form1->Label2, Form1->Label17}) {
    shown[label->objectName().toStdString()] = label->Caption();
  }
  for (QWidget* control : std::initializer_list<QWidget*>{
           Form1->ComboBox1, Form1->Edit1, Form1->ListBox1, Form1->Label8, Form1->Label18,
           Form1->Chart1, Form1->StringGrid1, Form1->Chart2}) {
    shown[control->objectName().toStdString() + " name"] = NameOf(control);
  }
  for (TMenuItem* item : {Form1->Pokarozmiarkatalogu1, Form1->Widok1, Form1->Kolko1, Form1->Lista1,
                          Form1->Wykres21}) {
    shown[item->objectName().toStdString()] = item->Caption();
  }
  std::string copyright = about.Label6->Caption();
  const std::string year = std::to_string(platform::CurrentYear());
  if (const auto at = copyright.find(year); at != std::string::npos) {
    copyright.replace(at, year.size(), "YYYY");
  }
  shown["Form2 Label6"] = copyright;
  return shown;
}

struct LocaleCase {
  const char* Locale;  // as LANG names it
  bool English;
  const char* Size;     // of the measured directory, 2048 bytes
  const char* Share;    // of the drive, a quarter
  const char* BarLine;  // of the bar info window over "Rozmiar", 1536 bytes
};
void PrintTo(const LocaleCase& locale, std::ostream* out) {
  *out << locale.Locale;
}

class WindowLanguageTest : public LanguageTest, public ::testing::WithParamInterface<LocaleCase> {
 protected:
  // The windows under the case's locale: the main window measured, the bar info window shown and
  // an About window made.
  std::unique_ptr<TForm2> ShowWindows() {
    EXPECT_EQ(UseLocale(GetParam().Locale), GetParam().English);
    StartAndMeasure();
    HoverABar();
    EXPECT_TRUE(Form3->isVisible());
    return std::make_unique<TForm2>(Application);
  }
};

TEST_P(WindowLanguageTest, EveryTextOfTheWindowsIsInTheLocalesLanguage) {
  const std::unique_ptr<TForm2> about = ShowWindows();
  const std::map<std::string, std::string> shown = ShownTexts(*about);
  EXPECT_EQ(shown.size(), std::size(kWindowTexts));
  for (const WindowText& text : kWindowTexts) {
    const auto found = shown.find(text.What);
    ASSERT_NE(found, shown.end()) << text.What;
    EXPECT_EQ(found->second, GetParam().English ? text.English : text.Polish) << text.What;
  }
}

TEST_P(WindowLanguageTest, NamesFromTheDiskStayAndNumbersFollowTheLocale) {
  const std::unique_ptr<TForm2> about = ShowWindows();
  EXPECT_EQ(ListEntries(), (std::vector<std::string>{"..", "Rozmiar"}));
  EXPECT_EQ(Form1->Label8->Caption(), drive + "start/Rozmiar/");
  EXPECT_EQ(Form1->StringGrid1->Cells(0, 1), "Rozmiar");
  EXPECT_EQ(Form1->StringGrid1->Cells(0, 2), "Wykres");
  EXPECT_EQ(Form1->Series2->Labels(0), "Rozmiar");
  EXPECT_EQ(Form1->Series2->Labels(1), "Wykres");
  EXPECT_EQ(Form1->Label14->Caption(), "2");
  EXPECT_EQ(Form1->Label16->Caption(), "2");
  EXPECT_EQ(Form1->Label9->Caption(), GetParam().Size);
  EXPECT_EQ(Form1->Label11->Caption(), GetParam().Share);
  EXPECT_EQ(Form3->Label2->Caption(), "Rozmiar");
  EXPECT_EQ(Form3->Label4->Caption(), GetParam().BarLine);
}

// Every label lies inside its parent and clear of the controls beside it: a caption that grew in
// translation would run into the value beside it or out of its panel.
TEST_P(WindowLanguageTest, EveryLabelFitsItsPlace) {
  const std::unique_ptr<TForm2> about = ShowWindows();
  for (QWidget* window : std::initializer_list<QWidget*>{Form1, Form3, about.get()}) {
    for (QLabel* label : window->findChildren<QLabel*>()) {
      QWidget* parent = label->parentWidget();
      const std::string name = label->objectName().toStdString() + " \"" +
                               label->text().toStdString() + "\" in " +
                               window->objectName().toStdString();
      EXPECT_TRUE(parent->rect().contains(label->geometry())) << name;
      for (QWidget* sibling : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (sibling == label || !sibling->isVisibleTo(parent)) continue;
        EXPECT_FALSE(label->geometry().intersects(sibling->geometry()))
            << name << " runs into " << sibling->objectName().toStdString();
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Locales, WindowLanguageTest,
    ::testing::Values(LocaleCase{"en_US.UTF-8", true, "2.00 KB", "25.00 %", "1.50 KB (1536 b)"},
                      LocaleCase{"en_GB.UTF-8", true, "2.00 KB", "25.00 %", "1.50 KB (1536 b)"},
                      LocaleCase{"pl_PL.UTF-8", false, "2,00 KB", "25,00 %", "1,50 KB (1536 b)"},
                      LocaleCase{"C.UTF-8", false, "2.00 KB", "25.00 %", "1.50 KB (1536 b)"},
                      LocaleCase{"C", false, "2.00 KB", "25.00 %", "1.50 KB (1536 b)"},
                      LocaleCase{"POSIX", false, "2.00 KB", "25.00 %", "1.50 KB (1536 b)"},
                      LocaleCase{"de_DE.UTF-8", false, "2,00 KB", "25,00 %", "1,50 KB (1536 b)"}),
    [](const auto& locale) {
      std::string name = locale.param.Locale;
      for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      }
      return name;
    });

TEST_F(LanguageTest, WindowsMadeAfterTheTranslationIsDroppedShowTheProgramsOwnTexts) {
  ASSERT_TRUE(UseLocale("en_US.UTF-8"));
  EXPECT_EQ(Translate("TForm1", "Dysk :"), "Drive :");
  UnloadTranslation();
  EXPECT_EQ(Translate("TForm1", "Dysk :"), "Dysk :");
  Start(tree.Dir("start"));
  EXPECT_EQ(Form1->Label3->Caption(), "Dysk :");
}

TEST_F(LanguageTest, ALocaleThatNamesNoLanguageLoadsNothing) {
  for (const char* locale : {"", "xx_YY.UTF-8", "not a locale", "C.UTF-8"}) {
    EXPECT_FALSE(UseLocale(locale)) << locale;
    EXPECT_EQ(Translate("TForm1", "Dysk :"), "Dysk :") << locale;
  }
}

// Start-up reads the locale from the environment, and Qt reads it once per process: each case
// runs the probe below in a process of its own, all of them at once.
constexpr char kProbeVariable[] = "LANGUAGE_TEST_PROBE";

struct StartupCase {
  std::vector<std::pair<const char*, const char*>> Environment;
  const char* Caption;  // of Label3
};

std::unique_ptr<QProcess> StartProbe(const StartupCase& c) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"LANG", "LANGUAGE", "LC_ALL", "LC_MESSAGES", "LC_NUMERIC"}) {
    environment.remove(QString::fromLatin1(name));
  }
  for (const auto& [name, value] : c.Environment) {
    environment.insert(QString::fromLatin1(name), QString::fromLatin1(value));
  }
  environment.insert(QString::fromLatin1(kProbeVariable), QStringLiteral("1"));
  auto probe = std::make_unique<QProcess>();
  probe->setProcessEnvironment(environment);
  probe->start(QCoreApplication::applicationFilePath(),
               {QStringLiteral("--gtest_filter=LanguageProbe.*")});
  return probe;
}

TEST(AppLanguageStartup, TakesTheLanguageFromTheEnvironmentAsQtReadsIt) {
  if (qEnvironmentVariableIsSet(kProbeVariable)) GTEST_SKIP() << "inside the probe's process";
#if defined(__SANITIZE_THREAD__)
  // Qt starts a process in the parent's memory until it runs the program (vfork): ThreadSanitizer
  // takes that for a fork of this many-threaded process and forbids every thread after it.
  GTEST_SKIP() << "ThreadSanitizer cannot follow the start of a process by Qt";
#endif
  const StartupCase cases[] = {
      {{{"LANG", "en_US.UTF-8"}}, "Drive :"},
      {{{"LANG", "en_GB.UTF-8"}}, "Drive :"},
      {{{"LANG", "pl_PL.UTF-8"}}, "Dysk :"},
      {{{"LANG", "C.UTF-8"}}, "Dysk :"},
      {{{"LANG", "C"}}, "Dysk :"},
      {{{"LANG", "POSIX"}}, "Dysk :"},
      {{}, "Dysk :"},
      {{{"LANG", "de_DE.UTF-8"}}, "Dysk :"},
      // The user's list of languages: German first, which has no translation, then English.
      {{{"LANG", "de_DE.UTF-8"}, {"LANGUAGE", "de:en"}}, "Drive :"},
      // LANGUAGE names the languages before any locale variable, C included, as Qt reads them.
      {{{"LANG", "C.UTF-8"}, {"LANGUAGE", "en_US"}}, "Drive :"},
      {{{"LANG", "en_US.UTF-8"}, {"LC_ALL", "C"}}, "Dysk :"},
      {{{"LANG", "pl_PL.UTF-8"}, {"LC_MESSAGES", "en_US.UTF-8"}}, "Drive :"},
      {{{"LANG", "en_US.UTF-8"}, {"LC_MESSAGES", "pl_PL.UTF-8"}}, "Dysk :"},
  };
  std::vector<std::unique_ptr<QProcess>> probes;
  for (const StartupCase& c : cases) probes.push_back(StartProbe(c));
  for (std::size_t i = 0; i < probes.size(); ++i) {
    std::string described;
    for (const auto& [name, value] : cases[i].Environment) {
      described += std::string(name) + "=" + value + " ";
    }
    QProcess& probe = *probes[i];
    if (!probe.waitForFinished(120000)) {
      probe.kill();
      probe.waitForFinished();
      ADD_FAILURE() << described << "the probe did not end";
      continue;
    }
    const QString output = QString::fromUtf8(probe.readAllStandardOutput());
    EXPECT_EQ(probe.exitCode(), 0) << described << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("probe: \"") + QString::fromUtf8(cases[i].Caption) +
                                QStringLiteral("\"\n")))
        << described << output.toStdString();
  }
}

// Runs only in the processes that the test above starts: loads the translation as start-up does
// and prints the caption of the drive list's label as the main window would show it.
TEST(LanguageProbe, PrintsTheDriveListsCaption) {
  if (!qEnvironmentVariableIsSet(kProbeVariable)) GTEST_SKIP() << "run by AppLanguageStartup";
  LoadTranslation(kTranslationName);
  std::printf("probe: \"%s\"\n", Translate("TForm1", "Dysk :").c_str());
  std::fflush(stdout);
  UnloadTranslation();
}

}  // namespace
}  // namespace apptest
