/*
 * Folds, trims and compares text byte by byte under the current C locale; upper and lower return
 * copies, while trim and equalsNoCase allocate nothing.
 */
#pragma once
// Small text helpers for DOS names and configuration words, which ignore case.

#include <cctype>
#include <string>
#include <string_view>

namespace korv {

inline std::string upper(std::string_view text) {
  std::string out(text);
  // Without the unsigned cast, a byte above 0x7F could reach toupper as a negative value, which is
  // undefined.
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

inline std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The result views the caller's characters and must not outlive them; all-blank text gives an
// empty view.
inline std::string_view trim(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

inline bool equalsNoCase(std::string_view a, std::string_view b) {
  // Equal lengths keep b[i] in range below.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

}  // namespace korv
