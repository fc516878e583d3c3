#pragma once
// The board's file transfers: it offers a file by Zmodem (sz on the board's side) and accepts
// uploads (rz in its strict mode), each in a fresh directory of its own that is removed afterwards.
// The transfer program's standard input and output are the caller's line, through the telnet
// codec; its messages go nowhere.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace demoboard {

// The file the board offers: every byte value, 256 times over (64 KB), so a caller can check
// that the line passed all 256 unchanged.
constexpr const char* kOfferedFile = "KORVDEMO.BIN";
std::string offeredFileContents();

// What the transfer needs from the session: received data (already decoded from telnet; empty
// when nothing came within `timeoutMs`, nothing when the caller has gone) and sending.
struct TransferLine {
  std::function<std::optional<std::string>(int timeoutMs)> receive;
  std::function<bool(std::string_view)> send;
};

struct Received {
  std::string name;
  size_t size = 0;
};

// Runs `argv` in a fresh directory holding `files` until it ends; returns the regular files it
// left there (for an upload). False in `ok` when the program could not be started.
std::vector<Received> runTransferProgram(const std::vector<std::string>& argv,
                                         const std::vector<std::pair<std::string, std::string>>& files,
                                         TransferLine& line, bool& ok);

}  // namespace demoboard
