/*
 * Separates telnet commands from data in the caller's bytes and settles options with the other
 * end. receive is a state machine fed one byte at a time; its place is kept in state_ and
 * command_, so a command cut in two between calls is still understood. local_ and remote_ hold the
 * options switched on at each end: negotiate keeps them up to date, and receive consults remote_
 * to decide how a CR is treated.
 */
#include "tools/demoboard/telnet.h"

namespace demoboard {

using namespace telnet;

namespace {
void append(std::string& out, uint8_t command, uint8_t option) {
  out += static_cast<char>(kIac);
  out += static_cast<char>(command);
  out += static_cast<char>(option);
}
}  // namespace

TelnetCodec::TelnetCodec() = default;

bool TelnetCodec::weOffer(uint8_t option) {
  return option == kEcho || option == kSuppressGoAhead || option == kBinary;
}
// Echo is missing here because the board does the echoing: a caller's WILL for it is answered with
// DONT.
bool TelnetCodec::weAccept(uint8_t option) {
  return option == kBinary || option == kSuppressGoAhead;
}

std::string TelnetCodec::greeting() {
  std::string out;
  // Marked as on before the caller answers, so that the DO which confirms the offer gets no second
  // WILL.
  local_[kEcho] = true;
  local_[kSuppressGoAhead] = true;
  append(out, kWill, kEcho);
  append(out, kWill, kSuppressGoAhead);
  return out;
}

std::string TelnetCodec::escape(std::string_view data) {
  std::string out;
  out.reserve(data.size());
  for (char c : data) {
    out += c;
    if (static_cast<uint8_t>(c) == kIac) out += c;
  }
  return out;
}

void TelnetCodec::negotiate(uint8_t command, uint8_t option, std::string& reply) {
  switch (command) {
    case kDo:
      // A request for what is already so gets no answer; otherwise two ends could confirm each
      // other for ever. A refusal is not recorded, so a repeated request is refused again.
      if (local_[option]) return;
      if (weOffer(option)) {
        local_[option] = true;
        append(reply, kWill, option);
      } else {
        append(reply, kWont, option);
      }
      return;
    case kDont:
      if (!local_[option]) return;
      local_[option] = false;
      append(reply, kWont, option);
      return;
    case kWill:
      if (remote_[option]) return;
      if (weAccept(option)) {
        remote_[option] = true;
        append(reply, kDo, option);
      } else {
        append(reply, kDont, option);
      }
      return;
    case kWont:
      if (!remote_[option]) return;
      remote_[option] = false;
      append(reply, kDont, option);
      return;
  }
}

void TelnetCodec::receive(std::string_view bytes, std::string& data, std::string& reply) {
  for (char ch : bytes) {
    uint8_t c = static_cast<uint8_t>(ch);
    switch (state_) {
      case State::AfterCr:
        // The CR itself is already in data. CR LF therefore leaves one CR, while in CR x the x
        // falls through and is handled as an ordinary byte, IAC included.
        state_ = State::Data;
        if (c == 0 || c == '\n') break;  // the second half of the line end
        [[fallthrough]];
      case State::Data:
        if (c == kIac) {
          state_ = State::Iac;
        } else {
          data += static_cast<char>(c);
          // In binary mode a CR is a byte like any other (file transfers); only the NVT line end
          // is CR LF or CR NUL.
          if (c == '\r' && !remote_[telnet::kBinary]) state_ = State::AfterCr;
        }
        break;
      case State::Iac:
        if (c == kIac) {
          data += static_cast<char>(c);
          state_ = State::Data;
        } else if (c == kDo || c == kDont || c == kWill || c == kWont) {
          command_ = c;
          state_ = State::Option;
        } else if (c == kSb) {
          state_ = State::Sub;
        } else {
          state_ = State::Data;  // NOP, GA, AYT and the like: nothing to do
        }
        break;
      case State::Option:
        negotiate(command_, c, reply);
        state_ = State::Data;
        break;
      case State::Sub:
        if (c == kIac) state_ = State::SubIac;
        break;
      case State::SubIac:
        // Only IAC SE ends a subnegotiation, whose content is skipped; a doubled IAC inside it
        // leads back to Sub.
        state_ = c == kSe ? State::Data : State::Sub;
        break;
    }
  }
}

}  // namespace demoboard
