#pragma once
// Where the built-in modem's calls go: dial strings that name a host, and the phone book that maps
// numbers to hosts.
//
// Dial strings: "host" or "host:port" (telnet, port 23), "telnet://host[:port]",
// "raw://host:port", "ssh://[user@]host[:port]" and "ssh:host[:port]" (SSH, port 22).
//
// Phone book lines (the file the machine configuration's "phonebook" names, by default
// "phonebook" in the user's configuration directory):
//     NUMBER = ADDRESS [telnet|raw|ssh] [user=NAME] [password=SECRET] [utf8]    # comment
// ADDRESS is "host[:port]" or one of the dial-string forms above; the protocol word, when given,
// wins over the form's. Only the number's digits (and * #) count, so "555-1234" matches
// "(555) 1234". "utf8" marks a board that speaks UTF-8 (see modem_utf8.h). A line with a word the
// modem does not know is no entry, so a typo never dials the wrong way. A password is used only
// from a phone book that nobody but its owner can read (as with other programs' password files);
// otherwise the modem asks for it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace korv {

class Machine;
class MachineConfig;

enum class CallProtocol { kTelnet, kRaw, kSsh };

struct CallTarget {
  std::string host;
  uint16_t port = 23;
  CallProtocol protocol = CallProtocol::kTelnet;
  std::string user;      // SSH: empty means ask
  std::string password;  // SSH: empty means ask, if the board wants one
  bool utf8 = false;
  bool operator==(const CallTarget&) const = default;
};

constexpr uint16_t defaultPort(CallProtocol p) { return p == CallProtocol::kSsh ? 22 : 23; }
std::string_view protocolName(CallProtocol p);
std::optional<CallProtocol> protocolNamed(std::string_view word);  // any case

// A dial string that names a host (not a number); nullopt when it is none of the forms.
[[nodiscard]] std::optional<CallTarget> parseDialAddress(std::string_view dial);

// Whether the dial string is a telephone number (digits and the dialling punctuation).
bool looksLikeNumber(std::string_view dial);
// The characters of a number that count when numbers are compared.
std::string numberDigits(std::string_view number);

struct PhoneBookLine {
  std::string digits;  // the number's digits
  CallTarget target;
};
// One line of the phone book; nullopt for comments, blank lines and lines that are no entry.
[[nodiscard]] std::optional<PhoneBookLine> parsePhoneBookLine(std::string_view line);

// The first entry of the phone book text for the dialled number.
[[nodiscard]] std::optional<CallTarget> lookUpNumber(std::string_view phoneBook, std::string_view dial);

// The phone book's host path: the configuration's "phonebook" key, else "phonebook" in the user's
// configuration directory; empty when there is neither.
std::string phoneBookPath(const Machine& machine);
std::string phoneBookPath(const MachineConfig& config, const std::string& configDirectory);

struct PhoneBookFile {
  bool found = false;
  std::string text;
  bool privateToOwner = false;  // no read or write bits for group and others
};
PhoneBookFile readPhoneBook(const std::string& path);

}  // namespace korv
