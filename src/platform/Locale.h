// The user's locale: collation and the symbols numbers are written with.
#pragma once

#include <string>
#include <vector>

namespace platform {

// Case-insensitive comparison by the user's locale: <0, 0, >0.
int CompareTextLocale(const std::string& a, const std::string& b);
// Sorts in the order of CompareTextLocale, keeping the order of texts it calls equal.
void SortTextLocale(std::vector<std::string>& texts);
// Case-insensitive equality (the lists' exact search).
bool SameTextIgnoreCase(const std::string& a, const std::string& b);
std::string LowerCase(const std::string& text);

// How numbers are written: the one source of these symbols for every number text.
struct NumberSymbols {
  std::string Decimal = ".";
  std::string Group = ",";  // between groups of thousands
  std::string Minus = "-";
};
NumberSymbols LocaleNumberSymbols();
char32_t DecimalSeparator();
std::string DecimalSeparatorText();

// Test seam: use the named locale (e.g. "pl_PL") instead of the user's; "" restores the user's.
// QLocale::setDefault cannot serve here: it leaves QLocale::system() alone.
void SetLocaleOverride(const std::string& name);

}  // namespace platform
