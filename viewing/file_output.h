#pragma once
// Writing the viewing tools' files (screen dumps, ring dumps), with the outcome as a result rather
// than a run-time error: a full disk while dumping tells the user and the call goes on.

#include <string>
#include <string_view>

namespace korv {

struct WriteOutcome {
  bool ok = true;
  int error = 0;  // errno of the failure
};

// Creates or overwrites (append false) or appends to a host path with `bytes`; the file is closed
// before it returns, also on failure.
[[nodiscard]] WriteOutcome writeWholeFile(const std::string& hostPath, std::string_view bytes, bool append);

// The status-line message for a failed write of `name`: "Cannot write NAME: reason".
std::string writeFailureMessage(std::string_view name, int error);

}  // namespace korv
