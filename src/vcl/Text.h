// Turning raw 8-bit text (names from the file system, captions) into what a control shows.
#pragma once

#include <QString>
#include <string>

// UTF-8 decoding that never loses or hides a byte: an invalid byte shows as U+FFFD, a control
// character as its visible symbol (U+2400 + c, DEL as U+2421, line separators as U+2424), and a
// character that draws nothing but changes how the text reads (a bidi control: U+202A..U+202E,
// U+2066..U+2069, U+200E, U+200F, U+061C; a zero-width one: U+200B..U+200D, U+2060, U+FEFF) as
// its code, "‹U+202E›". So a name never drops a character, never breaks a line and never
// reads other than it is. Only what is shown converts: the raw bytes stay as they are.
QString DisplayText(const std::string& raw);

// The UTF-8 bytes of a displayed text (inverse of DisplayText for valid text that has none of
// the characters it makes visible).
std::string FromDisplayText(const QString& text);

// A caption as the name of what it labels: without a closing colon and the blanks around it
// ("Dysk :" gives "Dysk").
QString AccessibleCaption(const QString& caption);
