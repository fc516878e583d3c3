#pragma once
// Numbers typed into the setup screens: leading blanks, an optional sign, decimal digits or "$"
// and hexadecimal digits, and nothing after them.

#include <cstdint>
#include <string_view>

namespace korv {

// False (and `value` 0) when the text is not such a number or does not fit in 32 bits.
[[nodiscard]] bool parseSettingNumber(std::string_view text, int32_t& value);

}  // namespace korv
