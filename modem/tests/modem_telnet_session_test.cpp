// The telnet layer of modem calls, without sockets: option handling, IAC and CR rules, and
// hostile input.
#include "modem/telnet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korv {
namespace {

struct Session {
  std::string data, wire;
  TelnetSession telnet{[this](const uint8_t* b, size_t n) { data.append(reinterpret_cast<const char*>(b), n); },
                       [this](const uint8_t* b, size_t n) { wire.append(reinterpret_cast<const char*>(b), n); }};
  void in(const std::string& s) { telnet.receive(reinterpret_cast<const uint8_t*>(s.data()), s.size()); }
  void out(const std::string& s) { telnet.send(reinterpret_cast<const uint8_t*>(s.data()), s.size()); }
};

const std::string IAC = "\xFF", WILL = "\xFB", WONT = "\xFC", DO = "\xFD", DONT = "\xFE", SB = "\xFA", SE = "\xF0";
const std::string BINARY = std::string(1, '\0'), ECHO_ = "\x01", TTYPE = "\x18", NAWS = "\x1F";

TEST(TelnetSession, TextModeCarriageReturnsAndIacBothWays) {
  Session s;
  s.out("a\rb\xFF");
  EXPECT_EQ(s.wire, std::string("a\r\0b\xFF\xFF", 6));
  s.in(std::string("x\r\0y\xFF\xFFz\r\n", 9));
  EXPECT_EQ(s.data, "x\ry\xFFz\r\n");
}

// Received text in pieces (each string one receive): only a NUL right after a CR is dropped, also
// across pieces, and IAC IAC is one FFh wherever the pieces are cut.
TEST(TelnetSession, TextModeNulAfterCarriageReturnAcrossPieces) {
  using namespace std::string_literals;
  const struct {
    std::vector<std::string> pieces;
    std::string data;
  } cases[] = {
      {{"ab\r"s, "\0cd"s}, "ab\rcd"},
      {{"\r\0\0x"s}, "\r\0x"s},
      {{"\0a\0"s}, "\0a\0"s},
      {{"a\r"s, "\r\0"s, "\0"s}, "a\r\r\0"s},
      {{"x\xFF"s, "\xFFy\r"s, "\0"s}, "x\xFFy\r"},
      {{std::string(100, 'p') + "\r\0" + std::string(50, 'q')}, std::string(100, 'p') + "\r" + std::string(50, 'q')},
  };
  for (const auto& c : cases) {
    Session s;
    for (const std::string& piece : c.pieces) s.in(piece);
    EXPECT_EQ(s.data, c.data) << c.pieces.front();
  }
}

TEST(TelnetSession, NegotiatesBinaryEchoTerminalTypeAndWindowSize) {
  Session s;
  s.telnet.start();
  s.wire.clear();
  s.in(IAC + DO + BINARY + IAC + WILL + BINARY + IAC + WILL + ECHO_ + IAC + DO + NAWS + IAC + SB + TTYPE + "\x01" +
       IAC + SE);
  EXPECT_TRUE(s.telnet.binaryOut());
  EXPECT_TRUE(s.telnet.binaryIn());
  EXPECT_TRUE(s.telnet.remoteEcho());
  EXPECT_NE(s.wire.find(IAC + DO + ECHO_), std::string::npos);
  EXPECT_NE(s.wire.find(IAC + SB + NAWS + std::string("\0\x50\0\x18", 4) + IAC + SE), std::string::npos);
  EXPECT_NE(s.wire.find(IAC + SB + TTYPE + std::string(1, '\0') + "ANSI" + IAC + SE), std::string::npos);
  s.wire.clear();
  s.out(std::string("\r\0\xFF", 3));
  EXPECT_EQ(s.wire, std::string("\r\0\xFF\xFF", 4));  // binary: CR goes alone, IAC still doubled
  s.in(std::string("\r\0", 2));
  EXPECT_EQ(s.data, std::string("\r\0", 2));
  // Unknown options are refused.
  s.wire.clear();
  s.in(IAC + DO + "\x5A" + IAC + WILL + "\x56");
  EXPECT_EQ(s.wire, IAC + WONT + "\x5A" + IAC + DONT + "\x56");
}

TEST(TelnetSession, OptionStormsAndOversizedSubnegotiationsAreHarmless) {
  Session s;
  std::string storm;
  for (int i = 0; i < 20000; ++i) storm += IAC + (i % 2 ? DO : DONT) + std::string(1, static_cast<char>(i % 256));
  s.in(storm);
  EXPECT_LT(s.wire.size(), storm.size() * 2);
  s.wire.clear();
  s.in(IAC + SB + TTYPE + std::string(200000, 'x') + IAC + SE + "hello");
  EXPECT_NE(s.data.find("hello"), std::string::npos);
  EXPECT_LT(s.data.size(), 100u);
}

// Subnegotiations the session must shrug off: the text after them arrives whole, however the
// stream is cut into reads.
TEST(TelnetSession, TextAfterHostileSubnegotiationsArrivesWhole) {
  const std::string MSSP = "\x46", COMPRESS2 = "\x56";
  struct Case {
    const char* what;
    std::string stream;
    std::string text = "hello";  // what arrives of the stream and the "hello" after it
  } cases[] = {
      {"malformed MSSP", IAC + SB + MSSP + "garbage" + IAC + SE},
      {"malformed TTYPE", IAC + SB + TTYPE + IAC + SE},
      {"compression never agreed to", IAC + SB + COMPRESS2 + IAC + SE},
      {"compression after an escaped IAC", "\xFF\xFF" + IAC + SB + COMPRESS2 + IAC + SE, "\xFFhello"},
      {"over-long, then compression", IAC + SB + TTYPE + std::string(20000, 'x') + IAC + SE + IAC + SB + COMPRESS2 +
                                          IAC + SE},
      // A command inside a subnegotiation whose parser fails: libtelnet on its own would drop the
      // WILL and read SB COMPRESS2 out of what follows. It is WILL (option FAh, refused), and "V"
      // is text.
      {"compression behind a command inside ENVIRON",
       IAC + SB + "\x24" + std::string(1, '\0') + IAC + WILL + SB + COMPRESS2 + IAC + SE, "Vhello"},
  };
  for (const Case& c : cases) {
    for (size_t step : {size_t{1}, size_t{7}, size_t{100000}}) {
      Session s;
      std::string all = c.stream + "hello";
      for (size_t i = 0; i < all.size(); i += step) s.in(all.substr(i, step));
      EXPECT_FALSE(s.telnet.compressionStarted()) << c.what;
      EXPECT_EQ(s.data, c.text) << c.what << " in reads of " << step;
    }
  }
}

// Data runs are handed over without libtelnet looking at each byte; what comes out must be what
// libtelnet alone makes of the stream, for streams that move between its states, cut anywhere.
TEST(TelnetSession, DataRunsHandedOverDirectlyMatchLibtelnet) {
  const std::string COMPRESS2 = "\x56";
  const std::string cases[] = {
      "plain text\r\nand more",
      std::string("x\r\0y\r") + std::string(1, '\0') + "z\xFF\xFFw",
      IAC + WILL + BINARY + "bin\r" + std::string(1, '\0') + IAC + WONT + BINARY + "txt\r" + std::string(1, '\0'),
      "a" + IAC + "\xF1" + "b" + IAC + DO + NAWS + "c" + IAC + SB + TTYPE + "\x01" + IAC + SE + "d",
      IAC + SB + TTYPE + std::string(20000, 'x') + IAC + SE + "after",
      IAC + SB + TTYPE + std::string(20000, 'x') + IAC + "\xF1" + "mid" + IAC + SE + "after",
      IAC + SB + TTYPE + "ab" + IAC + IAC + "cd" + IAC + "\xF1" + "text" + IAC + SB + COMPRESS2 + IAC + SE + "end",
      IAC + SB + "\x2A" + "x" + IAC + WILL + ECHO_ + "still sb?" + IAC + SE + "out",
  };
  for (const std::string& stream : cases) {
    for (size_t step : {size_t{1}, size_t{2}, size_t{3}, size_t{7}, size_t{4096}}) {
      Session direct, libtelnet;
      libtelnet.telnet.forceLibtelnetPath(true);
      for (Session* s : {&direct, &libtelnet}) {
        s->telnet.start();
        for (size_t i = 0; i < stream.size(); i += step) s->in(stream.substr(i, step));
      }
      EXPECT_EQ(direct.data, libtelnet.data) << stream.substr(0, 40) << " in reads of " << step;
      EXPECT_EQ(direct.wire, libtelnet.wire) << stream.substr(0, 40) << " in reads of " << step;
      EXPECT_EQ(direct.telnet.binaryIn(), libtelnet.telnet.binaryIn());
      EXPECT_EQ(direct.telnet.remoteEcho(), libtelnet.telnet.remoteEcho());
    }
  }
}

}  // namespace
}  // namespace korv
