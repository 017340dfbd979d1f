// The chart's number texts: a format pattern (ValueFormat.h) written with the number symbols of
// the platform's locale, the same ones the program's other number texts use.
#pragma once

#include <string>

// "#,##0.### b": thousands grouped, at most three decimals, literal suffix.
std::string FormatChartValue(double value, const std::string& format);
