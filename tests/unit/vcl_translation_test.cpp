// The translation's pieces that need no application: texts with arguments, and what the program
// shows before an application object exists to hold a translation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vcl/Translation.h"

namespace {

TEST(WithArgs, PutsEachArgumentAtItsMarkerInOnePass) {
  const struct {
    const char* Text;
    std::vector<std::string> Args;
    const char* Expected;
  } cases[] = {
      {"%1 zajmuje %2", {"/home/", "1.50 KB"}, "/home/ zajmuje 1.50 KB"},
      {"%2 takes %1", {"1.50 KB", "/home/"}, "/home/ takes 1.50 KB"},
      {"%1 and %1", {"x"}, "x and x"},
      // An argument is never read for markers: a name may hold one.
      {"%1 / %2", {"100%2", "%1"}, "100%2 / %1"},
      {"%1 of %3", {"a", "b"}, "a of %3"},
      {"%0 and %1", {"a"}, "%0 and a"},
      {"100% and %", {"a"}, "100% and %"},
      {"%%1", {"a"}, "%a"},
      {"%10 then %1", {"1", "2", "3", "4", "5", "6", "7", "8", "9", "ten"}, "ten then 1"},
      {"%100", {"a"}, "%100"},
      {"Copyright © %1 Zespół", {"2026"}, "Copyright © 2026 Zespół"},
      {"no markers", {}, "no markers"},
      {"", {"a"}, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WithArgs(c.Text, c.Args), c.Expected) << c.Text;
  }
}

TEST(Translation, WithoutAnApplicationTheProgramsOwnTextsShowAndNothingLoads) {
  EXPECT_FALSE(LoadTranslation("program", "en_US.UTF-8"));
  EXPECT_EQ(Translate("TForm1", "Bieżący katalog :"), "Bieżący katalog :");
  UnloadTranslation();
}

}  // namespace
