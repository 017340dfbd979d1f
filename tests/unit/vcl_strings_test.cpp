// The plain string list: order, duplicates, insertion, bounds and the locale's sort.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/Locale.h"
#include "vcl/Classes.h"
#include "vcl/Control.h"

namespace {

// Drives TStringList through its adding, inserting, deleting and sorting calls and compares the
// whole content, read back through the TStrings interface, with a plain vector. The sorting tests
// hold a locale override while they run, because the expected order depends on it. A second
// TStrings implementation logs its calls, which shows how AddStrings treats its target.
std::vector<std::string> Texts(const TStrings& list) {
  std::vector<std::string> texts;
  for (int i = 0; i < list.Count(); ++i) texts.push_back(list.Strings(i));
  return texts;
}

TStringList ListOf(const std::vector<std::string>& texts) {
  TStringList list;
  for (const auto& text : texts) list.Add(text);
  return list;
}

// Keeps the override for one scope. The destructor also runs when a failed assertion leaves the
// test early, so the name does not carry over into the next test. An earlier override is not
// remembered, so scopes should not be nested.
class LocaleScope {
 public:
  explicit LocaleScope(const std::string& name) { platform::SetLocaleOverride(name); }
  ~LocaleScope() { platform::SetLocaleOverride(""); }
};

// Records the calls a visual list would see.
class RecordingStrings : public TStrings {
 public:
  int Count() const override { return static_cast<int>(texts.size()); }
  std::string Strings(int index) const override { return texts.at(index); }
  int Add(const std::string& text) override {
    // Notes whether a batch is open at the moment of the call, which the texts alone could not
    // show.
    events.push_back(updating ? "add-in-batch" : "add-outside-batch");
    texts.push_back(text);
    return Count() - 1;
  }
  void Insert(int index, const std::string& text) override {
    texts.insert(texts.begin() + index, text);
  }
  void Clear() override { texts.clear(); }
  void SetUpdateState(bool batch) override {
    updating = batch;
    events.push_back(batch ? "begin" : "end");
  }
  std::vector<std::string> texts;
  std::vector<std::string> events;
  bool updating = false;
};

TEST(StringList, KeepsInsertionOrderAndDuplicates) {
  TStringList list = ListOf({"b", "a", "b", ""});
  EXPECT_EQ(Texts(list), (std::vector<std::string>{"b", "a", "b", ""}));
  // Add returns the index of the new text: the fifth entry has index 4, although "a" is already
  // there.
  EXPECT_EQ(list.Add("a"), 4);
  EXPECT_EQ(list.Count(), 5);
}

TEST(StringList, InsertAtZeroPutsTheTextFirst) {
  TStringList list = ListOf({"x", "y"});
  list.Insert(0, "Nazwa podkatalogu");
  list.Insert(3, "z");  // at Count: appends
  EXPECT_EQ(Texts(list), (std::vector<std::string>{"Nazwa podkatalogu", "x", "y", "z"}));
  TStringList empty;
  empty.Insert(0, "..");
  EXPECT_EQ(Texts(empty), (std::vector<std::string>{".."}));
}

// With two entries, reading and deleting accept 0 to 1, while inserting also accepts 2, the end.
// The last check makes sure that no refused call changed anything.
TEST(StringList, BadIndexThrowsAndLeavesTheListAlone) {
  TStringList list = ListOf({"a", "b"});
  EXPECT_THROW(list.Strings(2), Exception);
  EXPECT_THROW(list.Strings(-1), Exception);
  EXPECT_THROW(list[5], Exception);
  EXPECT_THROW(list.Insert(3, "c"), Exception);
  EXPECT_THROW(list.Insert(-1, "c"), Exception);
  EXPECT_THROW(list.Delete(2), Exception);
  EXPECT_THROW(TStringList().Strings(0), Exception);
  EXPECT_EQ(Texts(list), (std::vector<std::string>{"a", "b"}));
}

TEST(StringList, DeleteAndClear) {
  TStringList list = ListOf({"a", "b", "c"});
  list.Delete(1);
  EXPECT_EQ(Texts(list), (std::vector<std::string>{"a", "c"}));
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  // Index 0 shows that the cleared list counts from the start again.
  EXPECT_EQ(list.Add("d"), 0);
}

struct SortCase {
  const char* locale;
  std::vector<std::string> input;
  std::vector<std::string> sorted;
};

void PrintTo(const SortCase& c, std::ostream* os) {
  *os << c.locale << ":";
  for (const auto& text : c.input) *os << " " << text;
}

class StringListSort : public testing::TestWithParam<SortCase> {};

TEST_P(StringListSort, SortsAscendingIgnoringCaseByTheLocale) {
  // Must be in place before Sort runs and stay until after it.
  LocaleScope scope(GetParam().locale);
  TStringList list = ListOf(GetParam().input);
  list.Sort();
  EXPECT_EQ(Texts(list), GetParam().sorted);
}

// Plain byte order would fail here: it puts "C" before "b", and "Łąka" after "Most", as its first
// letter is encoded above the ASCII range.
INSTANTIATE_TEST_SUITE_P(
    Cases, StringListSort,
    testing::Values(SortCase{"en_US", {"b", "A", "C"}, {"A", "b", "C"}},
                    SortCase{"en_US", {"gamma", "beta", "Alpha"}, {"Alpha", "beta", "gamma"}},
                    SortCase{"pl_PL", {"Most", "Łąka", "Lato"}, {"Lato", "Łąka", "Most"}},
                    SortCase{"en_US", {"b", "a", "b", "a"}, {"a", "a", "b", "b"}},
                    SortCase{"en_US", {}, {}}));

TEST(StringList, SortKeepsBytesThatAreNotUtf8) {
  LocaleScope scope("en_US");
  // The byte 0xFF never occurs in UTF-8. The text must come back with the same bytes, so a sort
  // that converts texts for comparing still has to keep the originals.
  const std::string odd = std::string("z\xff") + "q";
  TStringList list = ListOf({odd, "a"});
  list.Sort();
  EXPECT_EQ(Texts(list), (std::vector<std::string>{"a", odd}));
}

TEST(Strings, AddStringsAppendsInOrderInOneBatch) {
  RecordingStrings target;
  target.Add("first");
  // Drops the entry logged for "first", which was added outside a batch.
  target.events.clear();
  target.AddStrings(ListOf({"x", "y", "x"}));
  EXPECT_EQ(target.texts, (std::vector<std::string>{"first", "x", "y", "x"}));
  EXPECT_EQ(target.events, (std::vector<std::string>{"begin", "add-in-batch", "add-in-batch",
                                                     "add-in-batch", "end"}));
}

TEST(Strings, AddStringsBetweenStringLists) {
  TStringList target = ListOf({".."});
  target.AddStrings(ListOf({"a", "b"}));
  EXPECT_EQ(Texts(target), (std::vector<std::string>{"..", "a", "b"}));
}

}  // namespace
