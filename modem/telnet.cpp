#include "modem/telnet.h"

#include <libtelnet.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace korv {
namespace {

constexpr unsigned char kBinary = TELNET_TELOPT_BINARY;
constexpr unsigned char kEcho = TELNET_TELOPT_ECHO;
constexpr unsigned char kSga = TELNET_TELOPT_SGA;
constexpr unsigned char kTtype = TELNET_TELOPT_TTYPE;
constexpr unsigned char kNaws = TELNET_TELOPT_NAWS;

// What we agree to: {option, we will, we let the remote}.
const telnet_telopt_t kOptions[] = {
    {kBinary, TELNET_WILL, TELNET_DO},
    {kSga, TELNET_WILL, TELNET_DO},
    {kEcho, TELNET_WONT, TELNET_DO},
    {kTtype, TELNET_WILL, TELNET_DONT},
    {kNaws, TELNET_WILL, TELNET_DONT},
    {-1, 0, 0},
};

}  // namespace

TelnetSession::TelnetSession(Sink data, Sink toNetwork)
    : data_(std::move(data)), toNetwork_(std::move(toNetwork)) {
  telnet_ = telnet_init(kOptions, &TelnetSession::onEvent, 0, this);
}

TelnetSession::~TelnetSession() {
  if (telnet_) telnet_free(telnet_);
}

void TelnetSession::start() {
  if (!telnet_) return;
  telnet_negotiate(telnet_, TELNET_WILL, kBinary);
  telnet_negotiate(telnet_, TELNET_DO, kBinary);
  telnet_negotiate(telnet_, TELNET_WILL, kSga);
  telnet_negotiate(telnet_, TELNET_DO, kSga);
  telnet_negotiate(telnet_, TELNET_WILL, kNaws);
}

// libtelnet starts inflating the stream as soon as it reads a COMPRESS2 subnegotiation, whether
// or not the option was agreed; we always refuse it, so a remote that sends one anyway would turn
// the rest of the call into garbage. Its option byte is changed into one libtelnet does not act
// on, which leaves the subnegotiation to be ignored like any other unknown one. The states follow
// libtelnet's parser closely enough to find "IAC SB <option>" wherever libtelnet would.
void TelnetSession::receive(const uint8_t* bytes, size_t size) {
  if (!telnet_ || size == 0) return;
  size_t start = 0;
  for (size_t i = 0; i < size; ++i) {
    if (scan_ == Scan::kData) {
      // Data up to the next IAC: libtelnet, in its data state here, would only look at each byte
      // for IAC and hand the run over whole as one data event (we give it no flags, so it does
      // nothing to line ends, and compression never starts). The run is handed over directly, after
      // the commands before it have gone through libtelnet, so the events come in the same order.
      const void* iac = std::memchr(bytes + i, TELNET_IAC, size - i);
      const size_t end = iac == nullptr ? size : static_cast<size_t>(static_cast<const uint8_t*>(iac) - bytes);
      if (end > i && !forceLibtelnet_) {
        if (i > start) telnet_recv(telnet_, reinterpret_cast<const char*>(bytes + start), i - start);
        emitData(bytes + i, end - i);
        start = end;
      }
      if (iac == nullptr) break;
      i = end;
      scan_ = Scan::kIac;
      continue;
    }
    uint8_t b = bytes[i];
    switch (scan_) {
      case Scan::kData: break;
      case Scan::kIac: scan_ = iacCommand(b); break;
      case Scan::kOption: scan_ = Scan::kData; break;
      case Scan::kSbOption:
        scan_ = Scan::kSb;
        if (b == TELNET_TELOPT_COMPRESS2) {
          if (i > start) telnet_recv(telnet_, reinterpret_cast<const char*>(bytes + start), i - start);
          const char inert = static_cast<char>(kInertOption);
          telnet_recv(telnet_, &inert, 1);
          start = i + 1;
        }
        break;
      case Scan::kSb: if (b == TELNET_IAC) scan_ = Scan::kSbIac; break;
      case Scan::kSbIac:
        // IAC IAC is a data byte of the subnegotiation, IAC SE its end. Anything else is a
        // protocol error that ends it, and the byte is meant as an IAC command; but libtelnet then
        // drops the byte and reads the next one as the command whenever its parser of that
        // subnegotiation returns non-zero (a one-byte ENVIRON does), so what followed could open
        // a subnegotiation (COMPRESS2 among them) that this scan never sees. The subnegotiation is
        // closed here with an IAC SE of our own, which leaves libtelnet in its data state
        // whatever the parser returns, and the byte follows as the command of a fresh IAC.
        if (b == TELNET_IAC) {
          scan_ = Scan::kSb;
        } else if (b == TELNET_SE) {
          scan_ = Scan::kData;
        } else {
          if (i > start) telnet_recv(telnet_, reinterpret_cast<const char*>(bytes + start), i - start);
          const char close[] = {static_cast<char>(TELNET_SE), static_cast<char>(TELNET_IAC)};
          telnet_recv(telnet_, close, sizeof close);
          start = i;
          scan_ = iacCommand(b);
        }
        break;
    }
  }
  if (size > start) telnet_recv(telnet_, reinterpret_cast<const char*>(bytes + start), size - start);
}

TelnetSession::Scan TelnetSession::iacCommand(uint8_t command) {
  switch (command) {
    case TELNET_SB: return Scan::kSbOption;
    case TELNET_WILL:
    case TELNET_WONT:
    case TELNET_DO:
    case TELNET_DONT: return Scan::kOption;
    default: return Scan::kData;  // IAC IAC (a data byte) and the one-byte commands
  }
}

void TelnetSession::send(const uint8_t* bytes, size_t size) {
  if (!telnet_) return;
  if (binaryOut_) {
    telnet_send(telnet_, reinterpret_cast<const char*>(bytes), size);
    return;
  }
  // Text mode: a bare CR goes as CR NUL, as the telnet standard asks (the terminal's Enter key
  // sends CR alone; a line feed after it goes as its own byte).
  std::vector<char> out;
  out.reserve(size + 4);
  for (size_t i = 0; i < size; ++i) {
    out.push_back(static_cast<char>(bytes[i]));
    if (bytes[i] == '\r') out.push_back('\0');
  }
  telnet_send(telnet_, out.data(), out.size());
}

void TelnetSession::emitData(const uint8_t* bytes, size_t size) {
  if (discarding_ > 0) {
    // The rest of an over-long subnegotiation is not the remote's text.
    size_t drop = std::min(size, discarding_);
    discarding_ -= drop;
    bytes += drop;
    size -= drop;
    if (size == 0) return;
  }
  if (binaryIn_) {
    data_(bytes, size);
    return;
  }
  // Text mode: the NUL of a CR NUL pair only marks a bare CR. The text is looked at from one NUL
  // to the next.
  if (size == 0) return;
  size_t start = 0;
  for (size_t i = 0; i < size;) {
    const void* nul = std::memchr(bytes + i, 0, size - i);
    if (nul == nullptr) break;
    const size_t at = static_cast<size_t>(static_cast<const uint8_t*>(nul) - bytes);
    if (at > 0 ? bytes[at - 1] == '\r' : lastInWasCr_) {
      if (at > start) data_(bytes + start, at - start);
      start = at + 1;
    }
    i = at + 1;
  }
  lastInWasCr_ = bytes[size - 1] == '\r';
  if (size > start) data_(bytes + start, size - start);
}

void TelnetSession::onEvent(telnet_t*, telnet_event_t* event, void* self) {
  static_cast<TelnetSession*>(self)->event(event);
}

void TelnetSession::event(telnet_event_t* ev) {
  switch (ev->type) {
    case TELNET_EV_DATA:
      emitData(reinterpret_cast<const uint8_t*>(ev->data.buffer), ev->data.size);
      break;
    case TELNET_EV_SEND:
      toNetwork_(reinterpret_cast<const uint8_t*>(ev->data.buffer), ev->data.size);
      break;
    case TELNET_EV_WILL:
      if (ev->neg.telopt == kBinary) binaryIn_ = true;
      if (ev->neg.telopt == kEcho) remoteEcho_ = true;
      break;
    case TELNET_EV_WONT:
      if (ev->neg.telopt == kBinary) binaryIn_ = false;
      if (ev->neg.telopt == kEcho) remoteEcho_ = false;
      break;
    case TELNET_EV_DO:
      if (ev->neg.telopt == kBinary) binaryOut_ = true;
      if (ev->neg.telopt == kNaws) {
        const char size[4] = {0, 80, 0, 24};
        telnet_subnegotiation(telnet_, kNaws, size, sizeof size);
      }
      break;
    case TELNET_EV_DONT:
      if (ev->neg.telopt == kBinary) binaryOut_ = false;
      break;
    case TELNET_EV_IAC:
      if (ev->iac.cmd == TELNET_SE) discarding_ = 0;
      break;
    case TELNET_EV_COMPRESS:
      compressionStarted_ = true;
      break;
    case TELNET_EV_WARNING:
    case TELNET_EV_ERROR:
      // libtelnet gives up on a subnegotiation that outgrows its buffer and reads the rest as
      // data; drop that up to the closing IAC SE (or a bound, should it never come). Only that
      // warning: others (a malformed MSSP or TTYPE subnegotiation) come after the closing IAC SE,
      // and what follows them is the remote's text.
      if (ev->error.msg && std::strstr(ev->error.msg, "buffer size limit")) discarding_ = kDiscardLimit;
      break;
    case TELNET_EV_TTYPE:
      if (ev->ttype.cmd == TELNET_TTYPE_SEND) telnet_ttype_is(telnet_, "ANSI");
      break;
    default:
      break;
  }
}

}  // namespace korv
