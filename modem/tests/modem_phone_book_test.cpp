// Dial strings and phone-book lines: where each one calls, and which are no entry at all.
#include "modem/modem_phone_book.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "platform/config_directory.h"
#include "platform/machine_config.h"
#include "platform/sim/sim_machine.h"

namespace korv {
namespace {

// Builds the expected target. The defaults leave user and password empty and utf8 false, so a row
// that omits them also checks that the code under test set none of them.
CallTarget to(std::string host, uint16_t port, CallProtocol p, std::string user = {}, std::string password = {},
              bool utf8 = false) {
  return CallTarget{std::move(host), port, p, std::move(user), std::move(password), utf8};
}

// Without a scheme the call is Telnet on port 23, while ssh defaults to 22 and its prefix matches
// in either case. Ports outside 1 to 65535 are refused, not wrapped: 70000 would become 4464 in a
// uint16_t. A missing user is fine, but an "@" with nothing before it is not.
TEST(DialAddress, FormsOfTheDialString) {
  using P = CallProtocol;
  struct Case {
    const char* dial;
    // nullopt means the string must be rejected as a whole, with no partial target.
    std::optional<CallTarget> target;
  } cases[] = {
      {"bbs.example.org", to("bbs.example.org", 23, P::kTelnet)},
      {"bbs.example.org:2323", to("bbs.example.org", 2323, P::kTelnet)},
      {"telnet://bbs.example.org:2323/", to("bbs.example.org", 2323, P::kTelnet)},
      {"raw://10.0.0.1:5000", to("10.0.0.1", 5000, P::kRaw)},
      {"ssh:bbs.example.org", to("bbs.example.org", 22, P::kSsh)},
      {"SSH:bbs.example.org:2222", to("bbs.example.org", 2222, P::kSsh)},
      {"ssh://guest@bbs.example.org:2222", to("bbs.example.org", 2222, P::kSsh, "guest")},
      {"ssh://bbs.example.org", to("bbs.example.org", 22, P::kSsh)},
      {"ssh://@bbs.example.org", std::nullopt},
      {"ssh://", std::nullopt},
      {"bbs.example.org:0", std::nullopt},
      {"bbs.example.org:70000", std::nullopt},
      {"ssh:host:port", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(parseDialAddress(c.dial), c.target) << c.dial;
}

// Numbers match by their digits, so 5551234 finds "555-1234" and "555 2000" finds "(555) 2000". Of
// two entries for 555-8000 the first wins, and its trailing CR must not end up in the host name.
TEST(PhoneBook, LinesAndTheNumbersTheyMatch) {
  using P = CallProtocol;
  const std::string book =
      "# my boards\n"
      "555-1234 = 127.0.0.1:2323            # the demo board\n"
      "(555) 2000 = bbs.example.org raw\n"
      "555-3000 = bbs.example.org ssh user=guest password=pw utf8\n"
      "555-4000 = ssh://sysop@bbs.example.org:2222\n"
      "555-5000 = bbs.example.org:2200 SSH\n"
      "555-6000 = bbs.example.org rlogin\n"  // a word the modem does not know: no entry
      "555-7000 =\n"
      "555-8000 = first.example.org\r\n"
      "555-8000 = second.example.org\n";
  struct Case {
    const char* dial;
    std::optional<CallTarget> target;
  } cases[] = {
      {"5551234", to("127.0.0.1", 2323, P::kTelnet)},
      {"555 2000", to("bbs.example.org", 23, P::kRaw)},
      {"555-3000", to("bbs.example.org", 22, P::kSsh, "guest", "pw", true)},
      {"555-4000", to("bbs.example.org", 2222, P::kSsh, "sysop")},
      {"555-5000", to("bbs.example.org", 2200, P::kSsh)},
      {"555-6000", std::nullopt},
      {"555-7000", std::nullopt},
      {"555-8000", to("first.example.org", 23, P::kTelnet)},
      {"555-9999", std::nullopt},
  };
  // The 555-8000 row also shows that the bad lines before it do not end the search.
  for (const Case& c : cases) EXPECT_EQ(lookUpNumber(book, c.dial), c.target) << c.dial;
}

TEST(PhoneBook, PathAndPrivacy) {
  MachineConfig config;
  EXPECT_EQ(phoneBookPath(config, "/home/u/.config/korvalin"), "/home/u/.config/korvalin/phonebook");
  EXPECT_EQ(phoneBookPath(config, ""), "");
  config.set("phonebook", "/etc/boards");
  EXPECT_EQ(phoneBookPath(config, "/home/u/.config/korvalin"), "/etc/boards");

  // A relative first argument counts as if it were empty, and the home directory is used instead.
  EXPECT_EQ(userConfigDirectory("/x/cfg", "/home/u"), "/x/cfg/korvalin");
  EXPECT_EQ(userConfigDirectory("", "/home/u"), "/home/u/.config/korvalin");
  EXPECT_EQ(userConfigDirectory("relative", "/home/u"), "/home/u/.config/korvalin");
  EXPECT_EQ(userConfigDirectory("", ""), "");

  TempDir dir;
  dir.write("book", "1 = a\n");
  // Read permission for group or others alone makes the book not private. The first pair names its
  // type so that the braced ones after it can take it.
  for (auto [mode, isPrivate] : {std::pair{0600, true}, {0640, false}, {0604, false}, {0400, true}}) {
    ::chmod(dir.file("book").c_str(), static_cast<mode_t>(mode));
    PhoneBookFile file = readPhoneBook(dir.file("book"));
    EXPECT_TRUE(file.found);
    // The text is returned for a book that is not private too; the flag only reports the mode.
    EXPECT_EQ(file.text, "1 = a\n");
    EXPECT_EQ(file.privateToOwner, isPrivate) << std::oct << mode;
  }
  EXPECT_FALSE(readPhoneBook(dir.file("missing")).found);
}

}  // namespace
}  // namespace korv
