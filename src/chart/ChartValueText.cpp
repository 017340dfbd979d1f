// The chart's number texts with the separators of the user's locale.
#include <QLocale>

#include "Chart.h"
#include "ValueFormat.h"

std::string FormatChartValue(double value, const std::string& format, const QLocale& locale) {
  NumberSymbols symbols;
  symbols.Decimal = locale.decimalPoint().toStdString();
  symbols.Group = locale.groupSeparator().toStdString();
  symbols.Minus = locale.negativeSign().toStdString();
  return FormatFloatPattern(value, format, symbols);
}

std::string FormatChartValue(double value, const std::string& format) {
  return FormatChartValue(value, format, QLocale::system());
}
