// Turning raw 8-bit text (names from the file system, captions) into what a control shows.
#pragma once

#include <QString>
#include <string>

// UTF-8 decoding that never loses or hides a byte: an invalid byte shows as U+FFFD, a control
// character as its visible symbol (U+2400 + c, DEL as U+2421, line separators as U+2424), so a
// name never drops a character and never breaks a line.
QString DisplayText(const std::string& raw);

// The UTF-8 bytes of a displayed text (inverse of DisplayText for valid, control-free text).
std::string FromDisplayText(const QString& text);

// A caption as the name of what it labels: without a closing colon and the blanks around it
// ("Dysk :" gives "Dysk").
QString AccessibleCaption(const QString& caption);
