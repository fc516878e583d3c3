#pragma once
// The demo board's side of the telnet protocol, kept to what a board needs: it offers to echo and
// to suppress go-ahead, accepts binary transmission both ways, refuses every other option, skips
// subnegotiations, and turns the NVT line end (CR LF or CR NUL) into one CR.
//
// Replies are sent only when an option's state changes, so two peers that both answer every
// request cannot loop.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace demoboard {

namespace telnet {
constexpr uint8_t kIac = 255, kDont = 254, kDo = 253, kWont = 252, kWill = 251, kSb = 250,
                  kSe = 240;
constexpr uint8_t kBinary = 0, kEcho = 1, kSuppressGoAhead = 3;
}  // namespace telnet

class TelnetCodec {
 public:
  TelnetCodec();

  // What the board sends first: WILL ECHO and WILL SUPPRESS-GO-AHEAD.
  std::string greeting();
  // Decodes received bytes: data bytes are appended to `data`, negotiation answers to `reply`.
  void receive(std::string_view bytes, std::string& data, std::string& reply);
  // Data to send, with IAC doubled.
  static std::string escape(std::string_view data);

  bool localEnabled(uint8_t option) const { return local_[option]; }
  bool remoteEnabled(uint8_t option) const { return remote_[option]; }

 private:
  enum class State { Data, Iac, Option, Sub, SubIac, AfterCr };
  void negotiate(uint8_t command, uint8_t option, std::string& reply);
  static bool weOffer(uint8_t option);
  static bool weAccept(uint8_t option);

  State state_ = State::Data;
  uint8_t command_ = 0;
  std::array<bool, 256> local_{};   // options the board performs
  std::array<bool, 256> remote_{};  // options the caller performs
};

}  // namespace demoboard
