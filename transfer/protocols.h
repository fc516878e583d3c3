#pragma once
// The transfer protocols: the eighteen built-in ones, the list of user-defined ones (19) and the
// user-defined protocols A to S (21 to 39); their names, the programs that carry them out and the
// argument texts those programs get. Everything here is a pure function of its arguments.

#include <optional>
#include <string>
#include <string_view>

namespace korv {

class UserProtocols;

namespace protocol {
constexpr int kNone = 0;
constexpr int kZmodem = 1;
constexpr int kAscii = 2;
constexpr int kKermit = 7;
constexpr int kYmodem = 11;
constexpr int kXmodem = 12;
constexpr int kHyper = 13;
constexpr int kPunter = 16;
constexpr int kLastBuiltIn = 18;
constexpr int kUserList = 19;
constexpr int kFirstUser = 21;  // A; a user protocol's number is its letter's position + 20
constexpr int kLastUser = 39;   // S
}  // namespace protocol

enum class TransferDirection { Download, Upload };

inline bool isBuiltInProtocol(int n) { return n >= 1 && n <= protocol::kLastBuiltIn; }
inline bool isUserProtocol(int n) { return n >= protocol::kFirstUser && n <= protocol::kLastUser; }
// 'A' for 21 ... 'S' for 39.
inline char userProtocolLetter(int n) { return static_cast<char>('A' + n - protocol::kFirstUser); }

// What goes into the argument texts.
struct TransferValues {
  int port = 1;             // activePort, written as one digit
  std::string downloadDir;  // as stored: a trailing backslash is the user's business
  std::string uploadDir;
  std::string text;         // what was typed: "FileSpec(s)?: " or, for a user protocol, "File Data to pass: "
};

// A program to start and its whole argument text.
struct ProtocolStart {
  std::string program;    // a DOS name; for a user protocol the COMSPEC
  std::string arguments;
};

// The name the menu lists: the table's names for 1 to 19, the user protocol's loaded name for 21
// to 39, empty for any other number.
std::string protocolName(int n, const UserProtocols& users);
// The program named in messages: the table's program for 1 and 3 to 18, "APROTO.BAT (see docs)"
// and so on for a user protocol, empty otherwise.
std::string protocolProgram(int n);
// Whether choosing the protocol asks "FileSpec(s)?: " first: every upload, and the downloads
// that name the file themselves (Xmodem, Punter).
bool protocolAsksFileSpec(int n, TransferDirection direction);
// Whether the download argument text names the download directory (so the program can be told
// to receive somewhere else); Hyper and Punter receive into the current directory.
bool protocolNamesDownloadDir(int n);
// What to start for protocol n: nothing for 0, ASCII, 19 and unknown numbers.
std::optional<ProtocolStart> protocolStart(int n, TransferDirection direction, const TransferValues& values,
                                           std::string_view comspec);

}  // namespace korv
