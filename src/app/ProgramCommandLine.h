// The program's command line: what its help and version say, and the directory it starts in.
#pragma once

#include <optional>

#include "vcl/CommandLine.h"

class TForm1;

// The help's texts and the version.
TCommandLineInfo ProgramCommandLineInfo();

// What the start does with the command line before it makes the windows: the status to end with
// at once (after the help, the version or a mistake); else nothing, once the directory named on
// it, if any, is the current directory, so the start that follows is the one in that directory.
// A directory that cannot be entered (missing, no directory, not readable, on a disk that does
// not answer) leaves the current directory as it was, with one line on the error stream.
std::optional<int> UseCommandLine(const TCommandLine& commandLine);

// What the command line asks of the main window, made and not yet shown: "Rozmiar na dysku"
// checked for --size-on-disk.
void ApplyCommandLine(const TCommandLine& commandLine, TForm1& window);
