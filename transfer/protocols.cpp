#include "transfer/protocols.h"

#include <array>

#include "transfer/user_protocols.h"

namespace korv {
namespace {

// The argument texts as templates: %p is the port digit, %D the download directory, %U the upload
// directory, %F the file names typed. There are no blanks but the ones written here.
struct BuiltIn {
  const char* name;
  const char* program;   // empty: nothing is started
  const char* download;
  const char* upload;
};

constexpr std::array<BuiltIn, 19> kBuiltIn = {{
    {"Zmodem", "DSZ.COM", "port %p rz %D", "port %p sz %F"},
    {"ASCII", "", "", ""},
    {"MPT/Puma", "MPT.EXE", "P%p R %D", "P%p S %F"},
    {"WXModem", "WXMODEM.EXE", "R%p %D", "S%p %F"},
    {"Jmodem", "JMODEM.EXE", "R%p %D", "S%p %F"},
    {"Nmodem", "NMODEMTP.EXE", "R%p %D /L", "S%p %F /L"},
    {"Kermit", "PCKERMIT.EXE", "-l COM%p -r %D", "-l COM%p -s %F"},
    {"SZmodem", "SZMODEM.EXE", "port %p rz %D", "port %p sz %F"},
    {"HS/Link", "HSLINK.EXE", "-p%p -u%D", "-p%p %F"},
    {"Cmodem", "RCMODEM.EXE", "/p=%p/rx %D", "/p=%p/tx %F"},
    {"Ymodem", "DSZ.COM", "port %p rb %D", "port %p sb %F"},
    {"Xmodem", "DSZ.COM", "port %p rx %D%F", "port %p sx %F"},
    {"Hyper", "HYPERP.EXE", "", ""},  // fixed texts per port, below
    {"BiModem", "BIMODEM.COM", "/L%p /R%D", "/L%p /R%D /S%F"},
    {"Tmodem", "TMODEM.EXE", "/P%p /B0 /R /U %D", "/P%p /B0 /S %F"},
    {"Punter", "PUNTER.EXE", "P%p R %F", "P%p S %F"},
    {"tAsy", "TASY.EXE", "%p R %D", "%p S %F"},
    {"Super8K", "SKHST.COM", "P%p RS F %D", "P%p SS F %F"},
    {"User-Defined Protocols", "", "", ""},
}};

std::string expand(std::string_view pattern, const TransferValues& values) {
  std::string out;
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != '%' || i + 1 == pattern.size()) {
      out += pattern[i];
      continue;
    }
    switch (pattern[++i]) {
      case 'p': out += static_cast<char>('0' + values.port % 10); break;
      case 'D': out += values.downloadDir; break;
      case 'U': out += values.uploadDir; break;
      case 'F': out += values.text; break;
      default: out += pattern[i]; break;
    }
  }
  return out;
}

// Hyper names its ports by fixed texts; the addresses are part of the text, whatever addresses
// the serial driver uses.
std::string hyperArguments(TransferDirection direction, const TransferValues& values) {
  std::string port = values.port == 3 ? "2E8(3)" : values.port == 4 ? "3E8(4)" : std::string(1, static_cast<char>('0' + values.port % 10));
  return direction == TransferDirection::Download ? "PORT:" + port + " RECEIVE" : "PORT:" + port + " SEND " + values.text;
}

}  // namespace

std::string protocolName(int n, const UserProtocols& users) {
  if (n >= 1 && n <= protocol::kUserList) return kBuiltIn[static_cast<size_t>(n - 1)].name;
  if (isUserProtocol(n)) return users.name(userProtocolLetter(n));
  return {};
}

std::string protocolProgram(int n) {
  if (isBuiltInProtocol(n)) return kBuiltIn[static_cast<size_t>(n - 1)].program;
  if (isUserProtocol(n)) return std::string(1, userProtocolLetter(n)) + "PROTO.BAT (see docs)";
  return {};
}

bool protocolAsksFileSpec(int n, TransferDirection direction) {
  if (!isBuiltInProtocol(n)) return false;
  return direction == TransferDirection::Upload || n == protocol::kXmodem || n == protocol::kPunter;
}

bool protocolNamesDownloadDir(int n) {
  if (isUserProtocol(n)) return true;
  if (!isBuiltInProtocol(n) || n == protocol::kAscii || n == protocol::kHyper) return false;
  return std::string_view(kBuiltIn[static_cast<size_t>(n - 1)].download).find("%D") != std::string_view::npos;
}

std::optional<ProtocolStart> protocolStart(int n, TransferDirection direction, const TransferValues& values,
                                           std::string_view comspec) {
  bool download = direction == TransferDirection::Download;
  if (isUserProtocol(n)) {
    // The batch file gets the port, then R joined to the download directory and the typed data,
    // or S, the upload directory and the typed data.
    std::string text = "/C " + std::string(1, userProtocolLetter(n)) + "PROTO.BAT " +
                       static_cast<char>('0' + values.port % 10);
    text += download ? " R" + values.downloadDir + " " + values.text
                     : " S " + values.uploadDir + " " + values.text;
    return ProtocolStart{std::string(comspec), text};
  }
  if (!isBuiltInProtocol(n) || n == protocol::kAscii) return std::nullopt;
  const BuiltIn& entry = kBuiltIn[static_cast<size_t>(n - 1)];
  if (n == protocol::kHyper) return ProtocolStart{entry.program, hyperArguments(direction, values)};
  return ProtocolStart{entry.program, expand(download ? entry.download : entry.upload, values)};
}

}  // namespace korv
