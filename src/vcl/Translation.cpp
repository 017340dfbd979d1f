#include "vcl/Translation.h"

#include <QCoreApplication>
#include <QLocale>
#include <QString>
#include <QTranslator>

#include <memory>

#include "vcl/Text.h"

namespace {

// Where the build puts the translations: among the program's resources, so nothing has to be
// installed or found on the disk.
constexpr char kDirectory[] = ":/i18n";

// The translation loaded, kept apart from any application object: the command line is read, in
// the user's language, before the program makes its own. Left to the end of the process.
QTranslator*& Loaded() {
  static QTranslator* translator = nullptr;
  return translator;
}

bool Load(const std::string& name, const QLocale& locale) {
  UnloadTranslation();
  // The C and POSIX locales name the language "C", which no translation's name matches.
  auto translator = std::make_unique<QTranslator>();
  if (!translator->load(locale, DisplayText(name), QStringLiteral("_"),
                        QLatin1String(kDirectory))) {
    return false;
  }
  if (QCoreApplication::instance() != nullptr)
    QCoreApplication::installTranslator(translator.get());
  Loaded() = translator.release();
  return true;
}

}  // namespace

bool LoadTranslation(const std::string& name) {
  return Load(name, QLocale::system());
}

bool LoadTranslation(const std::string& name, const std::string& localeName) {
  return Load(name, QLocale(DisplayText(localeName)));
}

void UnloadTranslation() {
  // The translator leaves the application's list, if it is in one, when it goes.
  delete Loaded();
  Loaded() = nullptr;
}

std::string Translate(const char* context, const char* source) {
  const QTranslator* translator = Loaded();
  if (translator == nullptr) return source;
  const QString text = translator->translate(context, source);
  return text.isEmpty() ? std::string(source) : FromDisplayText(text);
}

std::string WithArgs(const std::string& text, const std::vector<std::string>& args) {
  std::string result;
  result.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    // A marker: '%' and one or two digits.
    std::size_t end = i + 1;
    std::size_t number = 0;
    while (text[i] == '%' && end < text.size() && end < i + 3 && text[end] >= '0' &&
           text[end] <= '9') {
      number = number * 10 + static_cast<std::size_t>(text[end] - '0');
      ++end;
    }
    if (number >= 1 && number <= args.size()) {
      result += args[number - 1];
      i = end;
    } else {
      result += text[i++];
    }
  }
  return result;
}
