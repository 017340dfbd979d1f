/*
 * Supplies the wording of the command line and acts on the parsed result in two stages.
 * UseCommandLine comes first and needs no window: it settles whether the program ends and which
 * directory is current. ApplyCommandLine follows once there is a window to pass to it. Both only
 * read the TCommandLine they are given.
 */
#include "app/ProgramCommandLine.h"

#include "app/Version.h"
#include "app/trelkin_.h"
#include "platform/EnterDirectory.h"
#include "vcl/Translation.h"

namespace {

// Shared by the declaration of the switch and the query for it, so the two spellings cannot drift
// apart.
constexpr const char* kSizeOnDisk = "size-on-disk";

// The command line's own words in the program's language.
TCommandLineTexts Texts() {
  // The %1 markers are left unfilled here, so a translation has to keep them.
  return {
      .Usage = Translate("ProgramCommandLine", "Użycie: %1"),
      .OptionsMarker = Translate("ProgramCommandLine", "[opcje]"),
      .Options = Translate("ProgramCommandLine", "Opcje:"),
      .Arguments = Translate("ProgramCommandLine", "Argumenty:"),
      .HelpOption = Translate("ProgramCommandLine", "Wyświetla pomoc o opcjach wiersza poleceń."),
      .HelpAllOption = Translate("ProgramCommandLine", "Wyświetla pomoc razem z opcjami Qt."),
      .VersionOption = Translate("ProgramCommandLine", "Wyświetla nazwę i wersję programu."),
      .UnknownOption = Translate("ProgramCommandLine", "Nieznana opcja '%1'."),
      .UnknownOptions = Translate("ProgramCommandLine", "Nieznane opcje: %1."),
      .MissingValue = Translate("ProgramCommandLine", "Brak wartości po '%1'."),
      .UnexpectedValue = Translate("ProgramCommandLine", "Nieoczekiwana wartość po '%1'."),
      .UnexpectedArgument = Translate("ProgramCommandLine", "Nieoczekiwany argument '%1'."),
      .MirrorRefused =
          Translate("ProgramCommandLine",
                    "Nieobsługiwana opcja '%1': okna są układane tylko od lewej do prawej.")};
}

}  // namespace

// The texts are looked up during the call, so the translation has to be in place before it.
TCommandLineInfo ProgramCommandLineInfo() {
  return {
      .Name = kProgramName,
      .Version = kProgramVersion,
      .Description =
          Translate("ProgramCommandLine", "Pokazuje, ile miejsca na dysku zajmuje katalog."),
      .Argument = Translate("ProgramCommandLine", "KATALOG"),
      .ArgumentHelp = Translate("ProgramCommandLine",
                                "Katalog, w którym program się otwiera; domyślnie bieżący."),
      .Switches = {{kSizeOnDisk,
                    Translate("ProgramCommandLine",
                              "Pokazuje każdy rozmiar jako miejsce zajęte na dysku, tak jak liczy "
                              "je du, zamiast rozmiaru plików (\"Rozmiar na dysku\" w menu "
                              "widoku).")}},
      .Texts = Texts()};
}

// The exit status is tested first, so a command line that ends the program neither changes the
// directory nor warns about it. A disk that does not answer gets its own translated text; any
// other failure is reported in the words EnterDirectory gives.
std::optional<int> UseCommandLine(const TCommandLine& commandLine) {
  if (commandLine.ExitStatus()) return commandLine.ExitStatus();
  if (const std::optional<std::string>& dir = commandLine.Argument()) {
    const platform::EnteredDirectory entered = platform::EnterDirectory(*dir);
    if (!entered.Entered) {
      commandLine.Warn(*dir + ": " +
                       (entered.NoAnswer ? Translate("ProgramCommandLine", "dysk nie odpowiada")
                                         : entered.Failure));
    }
  }
  // Also reached after the warning above: a directory that cannot be entered does not stop the
  // start.
  return std::nullopt;
}

void ApplyCommandLine(const TCommandLine& commandLine, TForm1& window) {
  if (commandLine.IsSet(kSizeOnDisk)) window.StartWithSizeOnDisk();
}
