#include "vcl/CommandLine.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStringList>
#include <QStringView>
#include <QTranslator>
#include <algorithm>
#include <map>
#include <memory>
#include <string_view>

#include "platform/Utf8.h"
#include "vcl/Translation.h"

namespace {

// The options that Qt's application takes out of the command line itself: QCoreApplication's,
// QGuiApplication's, its X11 plug-in's and QApplication's. Those with a value name take a value.
struct ToolkitOption {
  const char* Name;
  const char* Value;
  const char* Help;
};
constexpr ToolkitOption kToolkitOptions[] = {
    {"platform", "name[:options]", "The window system plug-in: xcb, wayland, offscreen, ..."},
    {"platformpluginpath", "path", "Where the window system plug-ins are."},
    {"platformtheme", "theme", "The platform theme."},
    {"plugin", "plugin", "An additional plug-in to load; may be given more than once."},
    {"qwindowgeometry", "geometry", "The main window's geometry, in X11's form: 100x100+50+50."},
    {"qwindowicon", "icon", "The windows' default icon."},
    {"qwindowtitle", "title", "The first window's title."},
    {"session", "session", "Restores an earlier session."},
    {"style", "style", "The widget style: fusion, ..."},
    {"stylesheet", "file", "A style sheet for the widgets."},
    {"widgetcount", nullptr, "Tells at the end how many widgets were left."},
    {"testability", nullptr, "Loads the testability plug-in."},
    {"qmljsdebugger", "arguments", "Starts the QML debugger."},
    {"display", "display", "The X display to open, instead of $DISPLAY."},
    {"name", "name", "The windows' instance name on X11."},
    {"geometry", "geometry", "The same as --qwindowgeometry, on X11."},
    {"title", "title", "The same as --qwindowtitle, on X11."},
    {"icon", "icon", "The same as --qwindowicon, on X11."},
    {"visual", "id", "The X11 visual to use."},
    {"nograb", nullptr, "Never grabs the mouse (for debuggers)."},
    {"dograb", nullptr, "Grabs the mouse even under a debugger."},
    {"qdevel", nullptr, "Obsolete; ignored."},
    {"qdebug", nullptr, "Obsolete; ignored."},
};

// Qt's option that lays the windows out from right to left. Qt would mirror only what it draws
// itself (captions would read ": Name", arrows and check boxes would flip), while the components
// place their controls from left to right as designed: refused, rather than a window that reads
// neither way.
constexpr const char* kMirrorOption = "reverse";

// Qt's help names the program as it was started, which only an application object knows. One
// that needs no display serves while the command line is read (on a copy of it: Qt takes its
// own options out), and goes before the program makes its own.
class ParsingApplication {
 public:
  ParsingApplication(int argc, char** argv) : argc_(argc), argv_(argv, argv + argc) {
    argv_.push_back(nullptr);
    if (!QCoreApplication::instance())
      app_ = std::make_unique<QCoreApplication>(argc_, argv_.data());
  }

 private:
  int argc_;
  std::vector<char*> argv_;
  std::unique_ptr<QCoreApplication> app_;
};

// While it lives, the toolkit's parser words its help and its mistakes as the program's texts
// say: its own words are English, and come through the application's translators.
class ParserWords : public QTranslator {
 public:
  explicit ParserWords(const TCommandLineTexts& texts) {
    words_ = {{"Usage: %1", texts.Usage},
              {"[options]", texts.OptionsMarker},
              {"Options:", texts.Options},
              {"Arguments:", texts.Arguments},
              {"Displays help on commandline options.", texts.HelpOption},
              {"Displays help including Qt specific options.", texts.HelpAllOption},
              {"Displays version information.", texts.VersionOption},
              {"Unknown option '%1'.", texts.UnknownOption},
              {"Unknown options: %1.", texts.UnknownOptions},
              {"Missing value after '%1'.", texts.MissingValue},
              {"Unexpected value after '%1'.", texts.UnexpectedValue}};
    QCoreApplication::installTranslator(this);
  }
  ~ParserWords() override { QCoreApplication::removeTranslator(this); }
  ParserWords(const ParserWords&) = delete;
  ParserWords& operator=(const ParserWords&) = delete;

  QString translate(const char* context, const char* source, const char* /*disambiguation*/,
                    int /*n*/) const override {
    if (std::string_view(context) != "QCommandLineParser") return {};
    const auto word = words_.find(source);
    return word == words_.end() ? QString() : QString::fromStdString(word->second);
  }
  bool isEmpty() const override { return false; }

 private:
  std::map<std::string, std::string> words_;
};

// Each byte that is no valid UTF-8 becomes a text of its own, so that the argument's bytes can be
// found again from its text.
QString DecodeArgument(const std::string& bytes) {
  std::u16string text;
  platform::DecodeUtf8(bytes, text, platform::InvalidUtf8::Escape);
  // Copied as it stands: QString's UTF-16 decoding would take a leading U+FEFF or U+FFFE for a
  // byte order mark, dropping the one and byte-swapping the whole argument after the other.
  return QStringView(text).toString();
}

QString Text(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The toolkit's option that takes a value and that `argument` names ("-name", "--name" or either
// with "=value"); none for anything else.
const ToolkitOption* ValuedToolkitOption(std::string_view argument) {
  if (argument.size() < 2 || argument[0] != '-') return nullptr;
  argument.remove_prefix(argument[1] == '-' ? 2 : 1);
  argument = argument.substr(0, argument.find('='));
  for (const ToolkitOption& option : kToolkitOptions)
    if (option.Value && argument == option.Name) return &option;
  return nullptr;
}

// The options and the argument, with the toolkit's options listed in the help or kept out of it.
void Describe(QCommandLineParser& parser, const TCommandLineInfo& info, bool listToolkitOptions) {
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  parser.setApplicationDescription(Text(info.Description));
  parser.addHelpOption();
  parser.addVersionOption();
  for (const TCommandLineSwitch& program : info.Switches)
    parser.addOption(QCommandLineOption(Text(program.Name), Text(program.Help)));
  for (const ToolkitOption& toolkit : kToolkitOptions) {
    QCommandLineOption option(QLatin1String(toolkit.Name), QLatin1String(toolkit.Help));
    if (toolkit.Value) option.setValueName(QLatin1String(toolkit.Value));
    if (!listToolkitOptions) option.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(option);
  }
  QCommandLineOption mirror{QLatin1String(kMirrorOption)};
  mirror.setFlags(QCommandLineOption::HiddenFromHelp);
  parser.addOption(mirror);
  parser.addPositionalArgument(Text(info.Argument), Text(info.ArgumentHelp),
                               "[" + Text(info.Argument) + "]");
}

}  // namespace

TCommandLine::TCommandLine(int argc, char** argv, const TCommandLineInfo& info, std::ostream& out,
                           std::ostream& err)
    : out_(&out), err_(&err) {
  std::vector<std::string> raw;
  for (int i = 0; i < argc; ++i) raw.emplace_back(argv[i] ? argv[i] : "");
  programName_ = raw.empty() || raw[0].empty() ? info.Name : raw[0].substr(raw[0].rfind('/') + 1);
  TakeToolkitArguments(argc, argv);
  if (argc < 2) return;  // nothing to read, and nothing that asks for the help
  const ParsingApplication application(argc, argv);
  Parse(raw, info);
}

void TCommandLine::Parse(const std::vector<std::string>& raw, const TCommandLineInfo& info) {
  QStringList arguments;
  for (const std::string& argument : raw) arguments.append(DecodeArgument(argument));
  const ParserWords words(info.Texts);
  QCommandLineParser parser;
  Describe(parser, info, false);
  if (!parser.parse(arguments)) {
    Warn(parser.errorText().toStdString());
    exitStatus_ = 1;
  } else if (parser.isSet(QStringLiteral("help-all"))) {
    QCommandLineParser all;
    Describe(all, info, true);
    *out_ << all.helpText().toStdString();
    exitStatus_ = 0;
  } else if (parser.isSet(QStringLiteral("help"))) {
    *out_ << parser.helpText().toStdString();
    exitStatus_ = 0;
  } else if (parser.isSet(QStringLiteral("version"))) {
    *out_ << info.Name << ' ' << info.Version << '\n';
    exitStatus_ = 0;
  } else if (parser.isSet(QLatin1String(kMirrorOption))) {
    Warn(WithArgs(info.Texts.MirrorRefused, {kMirrorOption}));
    exitStatus_ = 1;
  } else if (const QStringList given = parser.positionalArguments(); given.size() > 1) {
    Warn(WithArgs(info.Texts.UnexpectedArgument, {given[1].toStdString()}));
    exitStatus_ = 1;
  } else {
    if (given.size() == 1) {
      // The decoding keeps every byte apart, so equal texts come from equal bytes.
      argument_ = raw[static_cast<std::size_t>(arguments.lastIndexOf(given[0]))];
    }
    for (const TCommandLineSwitch& program : info.Switches)
      if (parser.isSet(Text(program.Name))) switches_.push_back(program.Name);
  }
}

bool TCommandLine::IsSet(const std::string& name) const {
  return std::find(switches_.begin(), switches_.end(), name) != switches_.end();
}

// Everything before the "--" that the parser takes for the end of the options, which is no
// option's value ("-qwindowtitle --" names a title). Qt takes "-name=value" only for a few of its
// options, "-name value" for all of them: so the toolkit gets the second form.
void TCommandLine::TakeToolkitArguments(int argc, char** argv) {
  for (int i = 0; i < argc; ++i) {
    const std::string_view argument = argv[i] ? argv[i] : "";
    if (i > 0 && argument == "--") break;
    const ToolkitOption* option = i > 0 ? ValuedToolkitOption(argument) : nullptr;
    const std::size_t equals = argument.find('=');
    if (option && equals != std::string_view::npos) {
      for (std::string_view part : {argument.substr(0, equals), argument.substr(equals + 1)})
        toolkitArgv_.push_back(owned_.emplace_back(part).data());
      continue;
    }
    toolkitArgv_.push_back(argv[i]);
    if (option && i + 1 < argc) toolkitArgv_.push_back(argv[++i]);
  }
  toolkitArgc_ = static_cast<int>(toolkitArgv_.size());
  toolkitArgv_.push_back(nullptr);
}

void TCommandLine::Warn(const std::string& text) const {
  *err_ << programName_ << ": " << text << '\n';
}
