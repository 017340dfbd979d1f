// Collation, case-insensitive equality, lower case and the decimal separator of the user's locale.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/Locale.h"

namespace {

using Names = std::vector<std::string>;

class LocaleTest : public ::testing::Test {
 protected:
  // The override outlasts the test that set it, so it is cleared here before the next one runs.
  void TearDown() override { platform::SetLocaleOverride(""); }
};

// Takes the list by value, so the caller's stays unsorted. std::sort has undefined behaviour if
// the comparison is not a consistent order, which OrderIsTotalForNamesTheCollatorCallsEqual
// checks.
Names SortedByLocale(Names names) {
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return platform::CompareTextLocale(a, b) < 0;
  });
  return names;
}

TEST_F(LocaleTest, SortsIgnoringCase) {
  // "C" is held to the same result as the others: plain byte order would give A, C, b.
  for (const char* locale : {"en_US", "pl_PL", "C"}) {
    platform::SetLocaleOverride(locale);
    EXPECT_EQ(SortedByLocale({"b", "A", "C"}), (Names{"A", "b", "C"})) << locale;
    EXPECT_EQ(SortedByLocale({"gamma", "beta", "Alpha"}), (Names{"Alpha", "beta", "gamma"}))
        << locale;
  }
}

TEST_F(LocaleTest, SortsPolishLettersInTheirPlace) {
  platform::SetLocaleOverride("pl_PL");
  // Each accented letter follows its base letter, and Ź comes before Ż. By bytes, Łąka and Ćma
  // would land after zebra.
  EXPECT_EQ(SortedByLocale({"Most", "Łąka", "Lato", "zebra", "Źródło", "Żaba", "Ćma", "Cel"}),
            (Names{"Cel", "Ćma", "Lato", "Łąka", "Most", "zebra", "Źródło", "Żaba"}));
}

TEST_F(LocaleTest, OrderIsTotalForNamesTheCollatorCallsEqual) {
  platform::SetLocaleOverride("pl_PL");
  // Case twins, invalid UTF-8 (which decodes to look-alikes), and the same text in two forms.
  const Names names = {"abc",   "ABC",   "Abc",          "\xff",      "\xfe",
                       "a\xff", "a\xfe", "\xef\xbf\xbd", "e\xcc\x81", "\xc3\xa9",
                       "",      " ",     "a b",          "a-b",       "ab"};
  for (const std::string& a : names) {
    EXPECT_EQ(platform::CompareTextLocale(a, a), 0);
    for (const std::string& b : names) {
      const int ab = platform::CompareTextLocale(a, b);
      if (a != b) {
        EXPECT_NE(ab, 0) << a << " vs " << b;
      }
      // Asks for the exact negative, not just the opposite sign: an answer of 2 one way and -1 the
      // other fails.
      EXPECT_EQ(ab, -platform::CompareTextLocale(b, a)) << a << " vs " << b;
      for (const std::string& c : names) {
        // Transitivity over all triples of the 15 names: a before b and b before c must put a
        // before c.
        if (ab < 0 && platform::CompareTextLocale(b, c) < 0) {
          EXPECT_LT(platform::CompareTextLocale(a, c), 0) << a << " < " << b << " < " << c;
        }
      }
    }
  }
}

TEST_F(LocaleTest, SameTextIgnoresCaseButNeverMatchesDifferentBytesThatDoNotDecode) {
  // Some literals are split because a hex escape takes in every hex digit after it: "\xbf"
  // followed directly by "a" would be read as the single escape \xbfa.
  const struct {
    std::string a, b;
    bool same;
  } cases[] = {
      {"/home/", "/HOME/", true},
      {"ŁĄKA", "łąka", true},
      {"Łąka", "Laka", false},
      {"abc", "abd", false},
      {"\xff", "\xff", true},
      {"\xff", "\xfe", false},
      {"A\xff", "a\xff", true},
      {"\xff", "\xef\xbf\xbd", false},
      {"", "", true},
      {"", " ", false},
      // A name that begins with U+FEFF or U+FFFE is no other name: neither is a byte order mark.
      {"\xef\xbb\xbf"
       "a",
       "a", false},
      {"\xef\xbb\xbf"
       "A",
       "\xef\xbb\xbf"
       "a",
       true},
      {"\xef\xbf\xbe"
       "ab",
       "\xef\xbf\xbe"
       "AB",
       true},
  };
  // No override is set, so these answers have to hold in whatever locale the process runs in.
  // Letters may differ in case, but bytes that do not decode must be identical: "A\xff" matches
  // "a\xff", yet "\xff" does not match "\xfe".
  for (const auto& c : cases) EXPECT_EQ(platform::SameTextIgnoreCase(c.a, c.b), c.same) << c.a;
}

TEST_F(LocaleTest, LowerCaseKeepsBytesThatDoNotDecode) {
  EXPECT_EQ(platform::LowerCase("ŁĄKA/ABC:\\"), "łąka/abc:\\");
  // Letters on both sides of an undecodable byte are still lowered, and a lead byte cut off at the
  // end of the text is kept.
  EXPECT_EQ(platform::LowerCase("A\xff"
                                "B\xc3"),
            "a\xff"
            "b\xc3");
  EXPECT_EQ(platform::LowerCase("\xed\xa0\x80Z"), "\xed\xa0\x80z");  // an encoded surrogate
  EXPECT_EQ(platform::LowerCase("/MEDIA/\xf0\x9f\x92\xbe"), "/media/\xf0\x9f\x92\xbe");
  EXPECT_EQ(platform::LowerCase("\xef\xbb\xbf"
                                "ABC"),
            "\xef\xbb\xbf"
            "abc");
  EXPECT_EQ(platform::LowerCase("\xef\xbf\xbe"
                                "AB"),
            "\xef\xbf\xbe"
            "ab");
}

// The sort of a whole list decodes each name once; its order is the comparison's, name for name,
// whatever the names and the locale.
TEST_F(LocaleTest, SortingAListGivesTheComparisonsOrder) {
  Names names = {"abc",
                 "ABC",
                 "Abc",
                 "\xff",
                 "\xfe",
                 "a\xff",
                 "a\xfe",
                 "\xef\xbf\xbd",
                 "e\xcc\x81",
                 "\xc3\xa9",
                 "",
                 " ",
                 "a b",
                 "a-b",
                 "ab",
                 "Łąka",
                 "Lato",
                 "Źródło",
                 "zebra",
                 "ab",
                 "\xef\xbb\xbf"
                 "b",
                 "10",
                 "9",
                 "Ćma"};
  // A fixed seed, so that a failure can be repeated with the same names.
  std::srand(7);
  for (int i = 0; i < 300; ++i) {
    std::string name;
    // Draws 0 to 5 bytes from the 12 of the literal, leaving out its closing null. Chance puts
    // together whole two-byte letters, broken sequences, empty names and duplicates.
    for (int n = std::rand() % 6; n > 0; --n) name += "aAbB\xc5\x82\x81\xff _-1"[std::rand() % 12];
    names.push_back(name);
  }
  for (const char* locale : {"pl_PL", "en_US", "C"}) {
    platform::SetLocaleOverride(locale);
    // A fresh copy for each locale, so that no round starts from a list already sorted by the one
    // before.
    Names sorted = names;
    platform::SortTextLocale(sorted);
    // Only identical names compare as 0, so there is just one right order and the two sorts must
    // agree even on duplicates such as "ab".
    EXPECT_EQ(sorted, SortedByLocale(names)) << locale;
  }
  Names none;
  platform::SortTextLocale(none);
  EXPECT_TRUE(none.empty());
}

TEST_F(LocaleTest, DecimalSeparatorFollowsTheLocale) {
  platform::SetLocaleOverride("pl_PL");
  // The separator comes in two forms, a single code point and a string, and both must follow the
  // override.
  EXPECT_EQ(platform::DecimalSeparator(), U',');
  EXPECT_EQ(platform::DecimalSeparatorText(), ",");
  for (const char* locale : {"en_US", "C"}) {
    platform::SetLocaleOverride(locale);
    EXPECT_EQ(platform::DecimalSeparator(), U'.') << locale;
    EXPECT_EQ(platform::DecimalSeparatorText(), ".") << locale;
  }
}

TEST_F(LocaleTest, NumberSymbolsFollowTheLocale) {
  const struct {
    const char* locale;
    platform::NumberSymbols symbols;
  } cases[] = {
      {"pl_PL", {",", "\u00A0", "-"}},  // Qt's Polish groups with a no-break space
      {"en_US", {".", ",", "-"}},
      {"de_DE", {",", ".", "-"}},
  };
  for (const auto& c : cases) {
    platform::SetLocaleOverride(c.locale);
    // The symbols are strings because one may take several bytes, as the no-break space does in
    // UTF-8.
    const platform::NumberSymbols symbols = platform::LocaleNumberSymbols();
    EXPECT_EQ(symbols.Decimal, c.symbols.Decimal) << c.locale;
    EXPECT_EQ(symbols.Group, c.symbols.Group) << c.locale;
    EXPECT_EQ(symbols.Minus, c.symbols.Minus) << c.locale;
    // Ties the two functions together: the separator given alone must be the one given among the
    // symbols.
    EXPECT_EQ(platform::DecimalSeparatorText(), c.symbols.Decimal) << c.locale;
  }
}

// Run only as a child of the test below, in a fresh process with the environment it sets.
TEST(LocaleChild, DISABLED_ReportsTheSystemLocale) {
  const char* expected = std::getenv("VARNELO_EXPECT_SEPARATOR");
  // Stops here when the variable is not set, since the next line would compare a string with a
  // null pointer.
  ASSERT_NE(expected, nullptr);
  EXPECT_EQ(platform::DecimalSeparatorText(), expected);
  EXPECT_EQ(SortedByLocale({"b", "A", "C"}), (Names{"A", "b", "C"}));
  // Only the presence of the variable counts, not its value. The Polish order is asked for just
  // where LANG is Polish.
  if (std::getenv("VARNELO_EXPECT_POLISH") != nullptr) {
    EXPECT_EQ(SortedByLocale({"Most", "Łąka", "Lato"}), (Names{"Lato", "Łąka", "Most"}));
  }
}

// Qt reads LANG and LC_* when the process first asks for the system locale, so each setting is
// checked in a fresh copy of this test program.
TEST(SystemLocale, FollowsTheEnvironmentOfAFreshProcess) {
  const struct {
    const char* lang;
    const char* separator;
    bool polish;
  } cases[] = {{"pl_PL.UTF-8", ",", true}, {"en_US.UTF-8", ".", false}, {"C", ".", false}};
  for (const auto& c : cases) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // LC_ALL and the single LC_* settings take precedence over LANG, so one inherited from the
      // caller's environment would decide in place of the case's.
      for (const char* name : {"LC_ALL", "LC_NUMERIC", "LC_COLLATE", "LC_CTYPE", "LANGUAGE"})
        unsetenv(name);
      setenv("LANG", c.lang, 1);
      setenv("VARNELO_EXPECT_SEPARATOR", c.separator, 1);
      if (c.polish) setenv("VARNELO_EXPECT_POLISH", "1", 1);
      // Runs this same executable again with the environment set above. The filter must name the
      // child test exactly, and the flag is needed because its DISABLED_ prefix keeps it out of
      // ordinary runs.
      execl("/proc/self/exe", "unit_platform", "--gtest_also_run_disabled_tests",
            "--gtest_filter=LocaleChild.DISABLED_ReportsTheSystemLocale", "--gtest_brief=1",
            static_cast<char*>(nullptr));
      // Reached only if the exec failed. _exit leaves without running the exit handlers or
      // flushing the output buffers copied from the parent, and 127 makes the parent's check fail.
      _exit(127);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A child killed by a signal has no exit status to read, so that is ruled out first.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "LANG=" << c.lang;
  }
}

}  // namespace
