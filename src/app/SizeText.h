// Text forms of byte counts, file counts and the drive share.
#pragma once

#include <cstdint>
#include <string>

// Two decimals and one of B, KB, MB, GB (1 KB = 1024 bytes), an exact half rounded away from
// zero, the unit chosen before rounding; "" for a negative count.
std::string SizeText(std::int64_t bytes, const std::string& decimalSeparator);

// A count as plain decimal digits with a minus sign when negative.
std::string CountText(std::int32_t count);

// A share in percent as the header shows it: rounded to four significant digits and at most two
// decimals (an exact half away from zero), written with exactly two decimals; from 10000 on in
// scientific form with four significant digits ("1.235E04").
std::string ShareText(long double percent, const std::string& decimalSeparator);

// A value in the general format with 15 significant digits ("1536", "1.23456789012346E+15").
std::string GeneralText(double value, const std::string& decimalSeparator);

// A chart value as a byte count: truncated toward zero; a value beyond the 64-bit range keeps to
// its limit.
std::int64_t BytesOf(double value);
