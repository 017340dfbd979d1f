// Text forms of byte counts, file counts and the drive share.
#pragma once

#include <cstdint>
#include <string>

// Two decimals and one of B, KB, MB, GB (1 KB = 1024 bytes), an exact half rounded away from
// zero, the unit chosen before rounding; "" for a negative count.
std::string SizeText(std::int64_t bytes, const std::string& decimalSeparator);

// A count as plain decimal digits with a minus sign when negative.
std::string CountText(std::int32_t count);
