/*
 * Fetches the locale's number symbols on each call and hands them to the pattern formatter.
 */
#include "chart/ChartValueText.h"

#include "chart/ValueFormat.h"
#include "platform/Locale.h"

std::string FormatChartValue(double value, const std::string& format) {
  return FormatFloatPattern(value, format, platform::LocaleNumberSymbols());
}
