/*
 * Sits in the byte stream to a Kermit receiver and rewrites the names in file-header packets.
 * toChild reads a block from the wrapped line, filter sorts its bytes into packets and loose
 * bytes, and finishPacket passes a complete packet on or builds it anew. An unfinished packet
 * stays in packet_ between calls, so it may be split over several reads; filtered bytes wait in
 * out_ until the receiver has taken them.
 */
#include "transfer/kermit_name_guard.h"

#include <algorithm>
#include <cctype>

namespace korv {
namespace {

constexpr char kSoh = 1;
int unchar(char c) { return static_cast<unsigned char>(c) - 32; }
char tochar(int n) { return static_cast<char>(n + 32); }

// The block checks of the protocol over the packet from its length field on.
std::string check1(std::string_view s) {
  unsigned sum = 0;
  for (char c : s) sum += static_cast<unsigned char>(c);
  // The two top bits of the low byte are folded into the lower six: a sum of 0301 gives 0301 + 3 =
  // 0304, masked to 04 and sent as "$".
  return std::string(1, tochar(static_cast<int>((sum + ((sum & 0300) >> 6)) & 077)));
}
std::string check2(std::string_view s) {
  unsigned sum = 0;
  for (char c : s) sum += static_cast<unsigned char>(c);
  sum &= 07777;
  return {tochar(static_cast<int>((sum >> 6) & 077)), tochar(static_cast<int>(sum & 077))};
}
std::string check3(std::string_view s) {
  unsigned crc = 0;
  for (char ch : s) {
    unsigned c = static_cast<unsigned char>(ch);
    unsigned q = (crc ^ c) & 017;
    crc = (crc >> 4) ^ (q * 010201);
    q = (crc ^ (c >> 4)) & 017;
    crc = (crc >> 4) ^ (q * 010201);
  }
  return {tochar(static_cast<int>((crc >> 12) & 017)), tochar(static_cast<int>((crc >> 6) & 077)),
          tochar(static_cast<int>(crc & 077))};
}
std::string checkOf(int type, std::string_view s) { return type == 1 ? check1(s) : type == 2 ? check2(s) : check3(s); }

bool longPacket(const std::string& p) { return p.size() >= 2 && unchar(p[1]) == 0; }

}  // namespace

std::string plainKermitName(std::string_view encodedName) {
  size_t cut = encodedName.find_last_of("/\\");
  std::string_view last = cut == std::string_view::npos ? encodedName : encodedName.substr(cut + 1);
  std::string name;
  for (char c : last) {
    if (std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_') name += c;
  }
  size_t start = name.find_first_not_of('.');
  name = start == std::string::npos ? std::string() : name.substr(start);
  // The cap keeps a rewritten packet within the one-character length field: at most 2 + 64 + 3 =
  // 69.
  if (name.size() > 64) name.resize(64);
  return name.empty() ? "KERMIT.RCV" : name;
}

size_t KermitNameGuard::missing() const {
  // SOH LEN SEQ TYPE DATA CHECK; a long packet has LEN 0, then LENX1 LENX2 HCHECK after TYPE.
  if (packet_.size() < 2) return 0;
  if (!longPacket(packet_)) {
    // LEN counts what follows it, so "+" (43 - 32 = 11) makes a packet of 13 bytes with SOH and
    // LEN.
    size_t total = 2 + static_cast<size_t>(unchar(packet_[1]));
    return total > packet_.size() ? total - packet_.size() : 0;
  }
  if (packet_.size() < 7) return 0;
  size_t total = 7 + static_cast<size_t>(95 * unchar(packet_[4]) + unchar(packet_[5]));
  return total > packet_.size() ? total - packet_.size() : 0;
}

void KermitNameGuard::finishPacket(std::string& out) {
  const std::string& p = packet_;
  bool isLong = longPacket(p);
  size_t dataStart = isLong ? 7 : 4;
  if (p.size() > 3 && p[3] == 'F' && p.size() > dataStart) {
    // The packet does not say which check type it uses, so the types are tried, longest first,
    // until one verifies.
    for (int type : {3, 2, 1}) {
      if (p.size() < dataStart + static_cast<size_t>(type)) continue;
      size_t checkAt = p.size() - static_cast<size_t>(type);
      if (checkAt < dataStart) continue;
      if (isLong && check1(std::string_view(p).substr(1, 5)) != p.substr(6, 1)) break;
      if (checkOf(type, std::string_view(p).substr(1, checkAt - 1)) != p.substr(checkAt)) continue;
      std::string name = plainKermitName(std::string_view(p).substr(dataStart, checkAt - dataStart));
      std::string body;
      // The new packet takes the short form even when the old one was long. Its length counts SEQ,
      // TYPE, the name and the check.
      body += tochar(static_cast<int>(2 + name.size()) + type);
      body += p[2];
      body += 'F';
      body += name;
      out += kSoh;
      out += body;
      out += checkOf(type, body);
      packet_.clear();
      return;
    }
  }
  out += p;
  packet_.clear();
}

std::string KermitNameGuard::filter(std::string_view received) {
  std::string out;
  for (char c : received) {
    if (c == kSoh) {
      out += packet_;  // an unfinished packet: the receiver starts again at this SOH as well
      packet_.assign(1, c);
      continue;
    }
    if (packet_.empty()) {
      out += c;
      continue;
    }
    packet_ += c;
    if (packet_.size() == 2 && (unchar(c) < 0 || (unchar(c) > 0 && unchar(c) < 3))) {
      out += packet_;  // no packet length: not a packet
      packet_.clear();
      continue;
    }
    // missing also gives 0 while the length is unknown, so the size test has to come first: 3
    // bytes for a short packet, 7 for a long one.
    if (packet_.size() >= (longPacket(packet_) ? 7u : 3u) && missing() == 0) finishPacket(out);
  }
  return out;
}

size_t KermitNameGuard::toChild(uint8_t* data, size_t capacity) {
  // The line is read again only once out_ is used up. A read that merely extends an unfinished
  // packet returns 0.
  if (outPos_ >= out_.size()) {
    uint8_t buffer[4096];
    size_t n = line_.toChild(buffer, sizeof buffer);
    out_ = filter(std::string_view(reinterpret_cast<const char*>(buffer), n));
    outPos_ = 0;
  }
  size_t n = std::min(capacity, out_.size() - outPos_);
  for (size_t i = 0; i < n; ++i) data[i] = static_cast<uint8_t>(out_[outPos_ + i]);
  outPos_ += n;
  return n;
}

}  // namespace korv
