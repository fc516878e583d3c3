#pragma once
// One caller's visit to the demo board: the welcome screen, name and password, the menu, the chat
// line, the cursor-position test and the goodbye. The session knows its caller only through the
// Connection interface, so it runs the same over a socket and in a test.

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "tools/demoboard/telnet.h"

namespace demoboard {

class Connection {
 public:
  virtual ~Connection() = default;
  // Received bytes, waiting at most `timeoutMs`: empty after the time-out, nothing when the
  // caller has gone.
  virtual std::optional<std::string> receive(int timeoutMs) = 0;
  // False when the caller has gone.
  virtual bool send(std::string_view bytes) = 0;
};

class BoardSession {
 public:
  // `filesMenuFile`: the files menu as the sysop keeps it (made into a FastScreen by korvfast /M),
  // read at each showing; without one, or when it does not read, the built-in screen.
  explicit BoardSession(Connection& connection, std::string filesMenuFile = {})
      : connection_(connection), filesMenuFile_(std::move(filesMenuFile)) {}
  // Runs until the caller says goodbye, hangs up or stays idle too long.
  void run();

 private:
  static constexpr int kIdleMs = 5 * 60 * 1000;
  static constexpr int kNoKey = -1, kGone = -2;

  bool send(std::string_view text);
  // One data byte from the caller (negotiation is answered on the way), kNoKey or kGone.
  int readKey(int timeoutMs);
  // A line with echo (stars when `masked`); nothing when the caller has gone or went idle.
  std::optional<std::string> readLine(bool masked, size_t maxLength);
  bool chat();
  bool colourChart();
  bool cursorTest();
  bool filesMenu();
  // The file transfers (transfer.h): D offers the board's file, U takes an upload.
  bool transfer(bool upload);

  Connection& connection_;
  std::string filesMenuFile_;
  TelnetCodec codec_;
  std::string pending_;  // decoded data not yet read
  bool gone_ = false;
  std::string name_;
};

// The screens, as the CP437 bytes with ANSI colours and cursor moves that are sent.
std::string welcomeScreen();
std::string menuScreen(std::string_view name);
std::string filesMenuScreen();

}  // namespace demoboard
