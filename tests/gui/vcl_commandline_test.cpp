// The command line and Qt's own list of the options its application takes: each of them, with
// its value where it takes one, passes on to Qt and is neither refused nor taken for the argument;
// but -reverse, refused, as Qt would mirror only what it draws itself.
#include <QtGui/private/qguiapplication_p.h>
#include <gtest/gtest.h>
#include <QCommandLineOption>
#include <QList>

#include <sstream>
#include <string>
#include <vector>

#include "vcl/CommandLine.h"

namespace {

const TCommandLineInfo kInfo{.Name = "Tool", .Version = "1", .Argument = "DIR"};

// What Qt's --help-all would list; the X11 options too, as in an X11 session.
QList<QCommandLineOption> QtOwnOptions() {
  const QByteArray session = qgetenv("XDG_SESSION_TYPE");
  qputenv("XDG_SESSION_TYPE", "x11");
  QList<QCommandLineOption> options;
  QGuiApplicationPrivate::instance()->addQtOptions(&options);
  qputenv("XDG_SESSION_TYPE", session);
  return options;
}

TEST(CommandLineAndQt, EveryOptionQtListsPassesOnToQtWithItsValue) {
  const QList<QCommandLineOption> options = QtOwnOptions();
  ASSERT_GE(options.size(), 15);
  bool reverseListed = false;
  for (const QCommandLineOption& option : options) {
    const bool reverse = option.names().first() == QLatin1String("reverse");
    reverseListed = reverseListed || reverse;
    for (const char* dashes : {"-", "--"}) {
      std::vector<std::string> arguments = {"tool", dashes + option.names().first().toStdString()};
      if (!option.valueName().isEmpty()) arguments.push_back("value");
      arguments.push_back("dir");
      std::vector<char*> argv;
      for (std::string& argument : arguments) argv.push_back(argument.data());
      std::ostringstream out, err;
      TCommandLine line(static_cast<int>(argv.size()), argv.data(), kInfo, out, err);
      const std::string shown = ::testing::PrintToString(arguments);
      if (reverse) {
        EXPECT_EQ(line.ExitStatus(), 1) << shown;
        EXPECT_EQ(err.str(),
                  "tool: Unsupported option 'reverse': the windows are laid out from left to "
                  "right only.\n");
        continue;
      }
      EXPECT_EQ(line.ExitStatus(), std::nullopt) << shown << ": " << err.str();
      EXPECT_EQ(line.Argument(), "dir") << shown;
      EXPECT_EQ(line.ToolkitArgc(), static_cast<int>(arguments.size())) << shown;
    }
  }
  EXPECT_TRUE(reverseListed);
}

}  // namespace
