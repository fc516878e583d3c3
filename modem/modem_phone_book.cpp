/*
 * Turns a dial string into a CallTarget, either by parsing it as an address or by looking its
 * digits up in the phone book's text. Both ways end in hostAndPort, which settles host and port.
 * lookUpNumber walks the book through parsePhoneBookLine, which uses parseDialAddress for
 * addresses with a port or scheme. The parsers keep no state between calls; readPhoneBook does the
 * file access and reports whether the file is private, leaving the decision to its caller.
 */
#include "modem/modem_phone_book.h"

#include <sys/stat.h>

#include <cctype>
#include <fstream>
#include <sstream>

#include "platform/config_directory.h"
#include "platform/line_socket.h"
#include "platform/machine.h"
#include "platform/text_case.h"

namespace korv {
namespace {

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && equalsNoCase(text.substr(0, prefix.size()), prefix);
}

// "host[:port]" into the target, with the protocol's default port.
bool hostAndPort(std::string_view text, CallTarget& target) {
  // The protocol must already be set in the target, because it picks the default port. The target
  // is written only on success.
  std::string host;
  uint16_t port = 0;
  if (!splitHostPort(std::string(text), defaultPort(target.protocol), host, port)) return false;
  if (host.find_first_of(" \t@/") != std::string::npos) return false;
  target.host = host;
  target.port = port;
  return true;
}

}  // namespace

std::string_view protocolName(CallProtocol p) {
  switch (p) {
    case CallProtocol::kTelnet: return "telnet";
    case CallProtocol::kRaw: return "raw";
    case CallProtocol::kSsh: return "ssh";
  }
  return "telnet";
}

std::optional<CallProtocol> protocolNamed(std::string_view word) {
  // Compares with protocolName, so the spelling is kept in one place; a new protocol must also
  // join this list to be recognised.
  for (CallProtocol p : {CallProtocol::kTelnet, CallProtocol::kRaw, CallProtocol::kSsh})
    if (equalsNoCase(word, protocolName(p))) return p;
  return std::nullopt;
}

std::optional<CallTarget> parseDialAddress(std::string_view dial) {
  dial = trim(dial);
  CallTarget target;
  if (startsWithNoCase(dial, "ssh://")) {
    target.protocol = CallProtocol::kSsh;
    dial.remove_prefix(6);
    size_t at = dial.rfind('@');
    if (at != std::string_view::npos) {
      target.user = std::string(dial.substr(0, at));
      if (target.user.empty()) return std::nullopt;
      dial.remove_prefix(at + 1);
    }
  } else if (startsWithNoCase(dial, "ssh:")) {
    target.protocol = CallProtocol::kSsh;
    dial.remove_prefix(4);
  } else if (startsWithNoCase(dial, "telnet://")) {
    dial.remove_prefix(9);
  } else if (startsWithNoCase(dial, "raw://")) {
    target.protocol = CallProtocol::kRaw;
    dial.remove_prefix(6);
  }
  // One closing slash is forgiven; "host//" still fails on the slash that remains.
  if (!dial.empty() && dial.back() == '/') dial.remove_suffix(1);
  if (dial.empty() || !hostAndPort(dial, target)) return std::nullopt;
  return target;
}

bool looksLikeNumber(std::string_view text) {
  bool anyDigit = false;
  for (char c : text) {
    if (std::isdigit(static_cast<unsigned char>(c))) {
      anyDigit = true;
    } else if (std::string_view(" -()+*#,Ww!@").find(c) == std::string_view::npos) {
      return false;
    }
  }
  return anyDigit;
}

std::string numberDigits(std::string_view text) {
  std::string digits;
  for (char c : text)
    if (std::isdigit(static_cast<unsigned char>(c)) || c == '*' || c == '#') digits.push_back(c);
  return digits;
}

std::optional<PhoneBookLine> parsePhoneBookLine(std::string_view line) {
  size_t hash = line.find('#');
  if (hash != std::string_view::npos) line = line.substr(0, hash);
  // Only the first "=" separates number and address; later ones belong to "user=" and "password=".
  size_t eq = line.find('=');
  if (eq == std::string_view::npos) return std::nullopt;
  PhoneBookLine entry;
  entry.digits = numberDigits(line.substr(0, eq));
  if (entry.digits.empty()) return std::nullopt;
  std::istringstream words{std::string(line.substr(eq + 1))};
  std::string address, word;
  if (!(words >> address)) return std::nullopt;
  // The options are gathered apart from the target because the address is parsed afterwards and
  // yields a whole new CallTarget.
  CallTarget options;
  std::optional<CallProtocol> protocol;
  while (words >> word) {
    // A second protocol word fails this test, matches nothing below and makes the line no entry.
    // The same goes for "user=" or "password=" with nothing after it.
    if (std::optional<CallProtocol> p = protocolNamed(word); p && !protocol) {
      protocol = p;
    } else if (startsWithNoCase(word, "user=") && word.size() > 5) {
      options.user = word.substr(5);
    } else if (startsWithNoCase(word, "password=") && word.size() > 9) {
      options.password = word.substr(9);
    } else if (equalsNoCase(word, "utf8") || equalsNoCase(word, "utf-8")) {
      options.utf8 = true;
    } else {
      return std::nullopt;
    }
  }
  std::optional<CallTarget> target;
  // One colon, no slash and no "ssh:" means host:port. No colon means a bare host, so "555 =
  // example.org ssh" gets port 22. What is left goes through the scheme forms.
  if (address.find(':') != std::string::npos && address.find(':') == address.rfind(':') &&
      address.find('/') == std::string::npos && !startsWithNoCase(address, "ssh:")) {
    target = parseDialAddress(address);  // host:port
  } else if (address.find(':') == std::string::npos) {
    // A bare host takes the default port of the protocol the line names.
    CallTarget bare;
    bare.protocol = protocol.value_or(CallProtocol::kTelnet);
    if (hostAndPort(address, bare)) target = bare;
  } else {
    target = parseDialAddress(address);
  }
  if (!target) return std::nullopt;
  // Changes the protocol but not the port settled above, so "host:2222 ssh" keeps 2222.
  if (protocol) target->protocol = *protocol;
  // "user=" beats a user written in the address, which stays when the option is absent.
  if (!options.user.empty()) target->user = options.user;
  target->password = options.password;
  target->utf8 = options.utf8;
  entry.target = std::move(*target);
  return entry;
}

std::optional<CallTarget> lookUpNumber(std::string_view phoneBook, std::string_view dial) {
  std::string wanted = numberDigits(dial);
  // Without this, a dial string with no digits would walk the whole book in vain, since entries
  // always have digits.
  if (wanted.empty()) return std::nullopt;
  while (!phoneBook.empty()) {
    size_t end = phoneBook.find('\n');
    std::string_view line = phoneBook.substr(0, end);
    // A last line without a newline empties the view and so ends the loop. A carriage return
    // before the newline does no harm, as word reading treats it as a blank.
    phoneBook = end == std::string_view::npos ? std::string_view{} : phoneBook.substr(end + 1);
    std::optional<PhoneBookLine> entry = parsePhoneBookLine(line);
    // Lines that are no entry are skipped, and of two entries for the same number the first wins.
    if (entry && entry->digits == wanted) return entry->target;
  }
  return std::nullopt;
}

std::string phoneBookPath(const MachineConfig& config, const std::string& configDirectory) {
  std::string path = config.get("phonebook");
  if (!path.empty()) return path;
  return configDirectory.empty() ? std::string() : configDirectory + "/phonebook";
}

std::string phoneBookPath(const Machine& machine) {
  return phoneBookPath(machine.config(), userConfigDirectory(machine));
}

PhoneBookFile readPhoneBook(const std::string& path) {
  PhoneBookFile file;
  if (path.empty()) return file;
  std::ifstream in(path, std::ios::binary);
  if (!in) return file;
  std::stringstream text;
  text << in.rdbuf();
  // Set even when the file is empty, which tells an empty book from one that could not be opened.
  file.found = true;
  file.text = text.str();
  struct stat st {};
  // Any permission bit for group or others counts, execute included: mode 0600 is private, 0640 is
  // not. If stat fails, the file is reported as not private.
  file.privateToOwner = ::stat(path.c_str(), &st) == 0 && (st.st_mode & (S_IRWXG | S_IRWXO)) == 0;
  return file;
}

}  // namespace korv
