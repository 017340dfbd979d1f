// The directory list's "Otwórz w menedżerze plików" on a real desktop (Qt's xcb platform, which
// starts the desktop's opener; see run-under-wm.sh): the opener, a stand-in `xdg-open` first on
// PATH that records its arguments, gets the selected directory (for "..", the current one) as one
// file URL that decodes to the directory's path byte for byte, whatever its name; no shell sees
// it, and the program writes nothing.
#include <dirent.h>
#include <sys/stat.h>

#include <QByteArray>
#include <QMenu>

#include <chrono>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "../gui/app_panes_support.h"

namespace apptest {
namespace {

// Names that a shell, a URL or a text decoder would each take apart.
const std::vector<std::string> kNames = {"a b", "q\"uote's", "$(touch PWNED)", "bad\xff\xfe",
                                         "Łąka;`id`&"};

class FileManagerTest : public PanesTest {
 protected:
  void SetUp() override {
    PanesTest::SetUp();
    // The stand-in opener writes each call as its argument count and then each argument,
    // every one ended by a NUL byte, so that any bytes come back as they were given.
    const std::string opener = tree.Dir("bin") + "xdg-open";
    std::ofstream(opener) << "#!/bin/sh\nprintf '%s\\0' \"$#\" \"$@\" >> '" << Log() << "'\n";
    ASSERT_EQ(::chmod(opener.c_str(), 0755), 0);
    const char* path = std::getenv("PATH");
    ASSERT_EQ(::setenv("PATH", (tree.Path() + "bin:" + (path ? path : "")).c_str(), 1), 0);
  }
  std::string Log() const { return tree.Path() + "opened"; }

  // The calls recorded once `count` have come (or after five seconds), each its arguments.
  std::vector<std::vector<std::string>> Calls(std::size_t count) const {
    std::vector<std::vector<std::string>> calls;
    for (int wait = 0; wait < 100; ++wait) {
      calls.clear();
      std::ifstream log(Log(), std::ios::binary);
      const std::string text((std::istreambuf_iterator<char>(log)), {});
      std::vector<std::string> fields;
      for (std::size_t at = 0, end; (end = text.find('\0', at)) != std::string::npos; at = end + 1)
        fields.push_back(text.substr(at, end - at));
      for (std::size_t i = 0; i < fields.size();) {
        const std::size_t n = std::stoul(fields[i]);
        if (i + 1 + n > fields.size()) break;
        calls.emplace_back(fields.begin() + static_cast<long>(i) + 1,
                           fields.begin() + static_cast<long>(i + 1 + n));
        i += 1 + n;
      }
      if (calls.size() >= count) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return calls;
  }

  // Every entry below `dir`, as a set of paths.
  static std::set<std::string> Entries(const std::string& dir) {
    std::set<std::string> entries;
    if (DIR* listing = ::opendir(dir.c_str())) {
      while (const dirent* entry = ::readdir(listing)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        entries.insert(dir + name);
        if (entry->d_type == DT_DIR) entries.merge(Entries(dir + name + "/"));
      }
      ::closedir(listing);
    }
    return entries;
  }

  static std::string Decoded(const std::string& url) {
    if (url.rfind("file://", 0) != 0) return "not a file URL: " + url;
    return QByteArray::fromPercentEncoding(QByteArray::fromStdString(url.substr(7))).toStdString();
  }
};

TEST_F(FileManagerTest, TheOpenerGetsTheSelectedDirectoryAsOneFileUrlOfItsExactPath) {
  const std::string start = tree.Dir("drive/start");
  for (const std::string& name : kNames) tree.Dir("drive/start/" + name);
  Start(start);
  Form1->CheckBox1->SetChecked(false);  // a selection measures nothing meanwhile
  const std::set<std::string> before = Entries(tree.Path());

  // Chosen from the list's context menu, as a user chooses it.
  Form1->ListBox1->SetItemIndex(Form1->ListBox1->FindExact(kNames[0]));
  RightClick(Form1->ListBox1->viewport(), RowCentre(Form1->ListBox1->ItemIndex()));
  QMenu* menu = Form1->PopupMenu1->Menu();
  ASSERT_EQ(OpenMenu(), menu);
  QTest::mouseClick(menu->windowHandle(), Qt::LeftButton, {},
                    menu->actionGeometry(Form1->Otwrzwmenederzeplikw1->Action()).center());
  QApplication::processEvents();
  std::vector<std::string> expected = {start + kNames[0] + "/"};
  // Then each of the others, and "..", which opens the current directory.
  for (std::size_t i = 1; i < kNames.size(); ++i) {
    Form1->ListBox1->SetItemIndex(Form1->ListBox1->FindExact(kNames[i]));
    ASSERT_GT(Form1->ListBox1->ItemIndex(), 0) << kNames[i];
    Form1->Otwrzwmenederzeplikw1->Action()->trigger();
    QApplication::processEvents();
    expected.push_back(start + kNames[i] + "/");
  }
  Form1->ListBox1->SetItemIndex(0);
  Form1->Otwrzwmenederzeplikw1->Action()->trigger();
  expected.push_back(start);

  const auto calls = Calls(expected.size());
  ASSERT_EQ(calls.size(), expected.size());
  for (std::size_t i = 0; i < calls.size(); ++i) {
    ASSERT_EQ(calls[i].size(), 1u) << "one argument for " << expected[i];
    EXPECT_EQ(Decoded(calls[i][0]), expected[i]);
  }
  std::set<std::string> after = Entries(tree.Path());
  after.erase(Log());
  EXPECT_EQ(after, before) << "nothing written, nothing run through a shell";
  EXPECT_FALSE(Entries(start).count(start + "PWNED"));
  EXPECT_TRUE(exceptions.empty());
}

}  // namespace
}  // namespace apptest
