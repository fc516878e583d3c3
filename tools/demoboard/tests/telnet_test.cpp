// The demo board's telnet negotiation and input decoding.
#include <gtest/gtest.h>

#include "tools/demoboard/telnet.h"

namespace demoboard {
namespace {

using namespace telnet;

// The brace list fixes the length at three characters, so the zero byte of kBinary is kept.
std::string cmd(uint8_t command, uint8_t option) {
  return {static_cast<char>(kIac), static_cast<char>(command), static_cast<char>(option)};
}

TEST(Telnet, AnswersEachRequestOnceAndRefusesWhatItDoesNotDo) {
  constexpr uint8_t kTerminalType = 24, kWindowSize = 31;
  struct Case {
    const char* name;
    std::string received;
    std::string reply;
  } cases[] = {
      {"DO ECHO after our offer needs no answer", cmd(kDo, kEcho), ""},
      {"DO BINARY is accepted", cmd(kDo, kBinary), cmd(kWill, kBinary)},
      {"WILL BINARY is accepted", cmd(kWill, kBinary), cmd(kDo, kBinary)},
      {"WILL SGA is accepted", cmd(kWill, kSuppressGoAhead), cmd(kDo, kSuppressGoAhead)},
      {"the caller may not echo", cmd(kWill, kEcho), cmd(kDont, kEcho)},
      {"unknown DO is refused", cmd(kDo, kTerminalType), cmd(kWont, kTerminalType)},
      {"unknown WILL is refused", cmd(kWill, kWindowSize), cmd(kDont, kWindowSize)},
      {"DONT ECHO turns our echo off", cmd(kDont, kEcho), cmd(kWont, kEcho)},
      {"a repeated request gets no second answer", cmd(kDo, kBinary) + cmd(kDo, kBinary),
       cmd(kWill, kBinary)},
      {"WONT for an option that was never on is not answered", cmd(kWont, kBinary), ""},
  };
  for (const auto& c : cases) {
    // A new codec for each case keeps option states from leaking between them. The greeting comes
    // first because the ECHO cases depend on the board having already offered it.
    TelnetCodec codec;
    (void)codec.greeting();
    std::string data, reply;
    codec.receive(c.received, data, reply);
    EXPECT_EQ(reply, c.reply) << c.name;
    EXPECT_EQ(data, "") << c.name;
  }
}

TEST(Telnet, DecodesDataAroundCommandsEvenWhenSplit) {
  using namespace std::string_literals;
  // The literal is broken before "c" and "f" because a hex escape takes in every hex digit that
  // follows it. The s suffix keeps the embedded zero bytes.
  std::string input = "ab\xFF\xFF" "c"s + cmd(kDo, kBinary) + "\xFF\xFA\x18\x00xterm\xFF\xF0"s +
                      "d\r\ne\r\x00" "f\xFF\xF1g"s;
  // Cutting the input at every position, both ends included, makes the decoder carry each
  // half-read command, subnegotiation or line end over to the next call.
  for (size_t split = 0; split <= input.size(); ++split) {
    TelnetCodec codec;
    std::string data, reply;
    codec.receive(std::string_view(input).substr(0, split), data, reply);
    codec.receive(std::string_view(input).substr(split), data, reply);
    // The doubled 255 becomes one, CR LF and CR NUL each become CR, and the subnegotiation and the
    // two-byte command before "g" leave nothing.
    EXPECT_EQ(data, "ab\xFF" "cd\re\rfg") << split;
    EXPECT_EQ(reply, cmd(kWill, kBinary)) << split;
  }
  EXPECT_EQ(TelnetCodec::escape("x\xFFy"), "x\xFF\xFFy");
}

}  // namespace
}  // namespace demoboard
