#pragma once
// The automatic Zmodem paths' texts and names: the argument texts of DSZ.COM for the
// auto-download and the upload (with their leading blank), and how dszUpload names the file.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace korv {

// " port " p " rz " downloadDir
std::string autoDownloadArguments(int port, std::string_view downloadDir);
// " port " p " sz " path
std::string dszUploadArguments(int port, std::string_view path);

// The file named by the received text: words 0 and 1 of recentWords as NAME.EXT, when auto-upload
// is on and uploadDir + that name exists (`fileExists`). Nothing otherwise, and the user is asked.
std::optional<std::string> dszUploadNameFromWords(bool autoUpload, std::string_view word0, std::string_view word1,
                                                  std::string_view uploadDir,
                                                  const std::function<bool(std::string_view)>& fileExists);

// The path for what was typed at "File(s) to Upload:": as typed when it holds ":" or "\",
// otherwise after uploadDir; empty for an empty answer (dszUpload then ends).
std::string dszUploadPath(std::string_view answer, std::string_view uploadDir);

// "Sending NAME!" as written before an automatic upload.
std::string dszUploadSendingText(std::string_view name);

}  // namespace korv
