#pragma once
// Names derived from the packet name the user gives: "C:\MAIL\MYBBS.QWK", "mybbs", a host path.

#include <string>
#include <string_view>

namespace korv::qwk {

// The name without its extension, drive and directory kept: cut at the first "." of the file
// name. A full stop in a directory ("C:\MAIL.OLD\MYBBS", "./mybbs.qwk") is part of the
// directory, not an extension. At most 255 characters.
[[nodiscard]] std::string packetBaseName(std::string_view packetName);

// The board's name for the identification block of the reply file: the base name without drive
// and directory, which is what boards compare with their own packet name.
[[nodiscard]] std::string boardIdOf(std::string_view baseName);

}  // namespace korv::qwk
