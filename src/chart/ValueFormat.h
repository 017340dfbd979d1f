// Number texts by a format pattern such as "#,##0.### b", with the separators of a locale
// handed in (no toolkit here, so the rules are tested on their own).
#pragma once

#include <string>

#include "platform/Locale.h"

// The pattern: an optional literal prefix, the number placeholders, an optional literal suffix;
// literals may be quoted ('...' or "..."). Placeholders: '0' a digit always written, '#' a digit
// written when needed, ',' anywhere before the point groups the integer part in thousands, '.'
// starts the decimals. "#,##0.###" thus writes at least one integer digit and at most three
// decimals, dropping trailing zeros (and the point with them). The value is rounded half away
// from zero on its shortest exact decimal form, so 1.0005 gives 1.001. Up to three sections
// separated by ';' serve positive, negative (written without a minus) and zero values.
// An empty pattern writes the shortest exact form without grouping.
// Values beyond 2^53 are written with all their digits; NaN and infinities as "NAN", "INF", "-INF".
std::string FormatFloatPattern(double value, const std::string& pattern,
                               const platform::NumberSymbols& symbols);
