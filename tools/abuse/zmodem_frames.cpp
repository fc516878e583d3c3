/*
 * Builds Zmodem headers and data subpackets as byte strings, and picks hex headers out of received
 * bytes. Type and position are first laid out as five plain bytes; the checksum is taken over
 * plain bytes, and only then is the result written as hex digits or ZDLE-escaped. Nothing is
 * remembered between calls except what stays in the caller's receive buffer, which takeHexHeader
 * shortens when it finds a header.
 */
#include "tools/abuse/zmodem_frames.h"

#include <array>
#include <cstdio>

namespace korvabuse::zmodem {
namespace {

constexpr char kZdle = '\x18';

uint16_t crc16(std::string_view bytes, uint16_t crc = 0) {
  for (unsigned char c : bytes) {
    crc = static_cast<uint16_t>(crc ^ (c << 8));
    // The shift is done in int, so the cast is what drops the bit pushed out past bit 15.
    for (int i = 0; i < 8; ++i) crc = static_cast<uint16_t>(crc & 0x8000 ? (crc << 1) ^ 0x1021 : crc << 1);
  }
  return crc;
}

// Works from the low bit up, starting with all ones and inverting at the end; the sum then goes
// out low byte first, through littleEndian32.
uint32_t crc32(std::string_view bytes) {
  uint32_t crc = 0xffffffffu;
  for (unsigned char c : bytes) {
    crc ^= c;
    for (int i = 0; i < 8; ++i) crc = crc & 1 ? (crc >> 1) ^ 0xedb88320u : crc >> 1;
  }
  return ~crc;
}

std::string fourBytes(Frame type, uint32_t position) {
  return {static_cast<char>(type), static_cast<char>(position & 0xff), static_cast<char>((position >> 8) & 0xff),
          static_cast<char>((position >> 16) & 0xff), static_cast<char>(position >> 24)};
}

// Every control character and its high-bit twin goes as ZDLE and the byte with bit 6 flipped,
// which a receiver takes back whatever its escaping options: so ZDLE itself, XON and XOFF never
// appear bare, and neither does anything a line or a telnet layer might eat.
std::string escaped(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 8);
  for (unsigned char c : bytes) {
    // A clear 0x60 picks 0x00-0x1f and 0x80-0x9f: 0x11 goes as 0x18 0x51, and 0x8d as 0x18 0xcd.
    if ((c & 0x60) == 0) {
      out += kZdle;
      out += static_cast<char>(c ^ 0x40);
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

std::string littleEndian32(uint32_t v) {
  return {static_cast<char>(v & 0xff), static_cast<char>((v >> 8) & 0xff), static_cast<char>((v >> 16) & 0xff),
          static_cast<char>(v >> 24)};
}

// Takes lower-case digits only, so takeHexHeader passes over a header written with A to F.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

std::string hexHeader(Frame type, uint32_t position) {
  std::string body = fourBytes(type, position);
  uint16_t crc = crc16(body);
  std::string out = "**\x18" "B";
  char hex[3];
  // The CRC goes high byte first, unlike the CRC-32. The loop variable is unsigned so that a byte
  // from 0x80 up is not sign-extended before printing.
  for (unsigned char c : body + std::string{static_cast<char>(crc >> 8), static_cast<char>(crc & 0xff)}) {
    std::snprintf(hex, sizeof hex, "%02x", c);
    out += hex;
  }
  out += "\r\x8a";
  // XON after every header but the last ones of a session, as senders do.
  if (type != kFin && type != kAck) out += '\x11';
  return out;
}

std::string binaryHeader32(Frame type, uint32_t position) {
  std::string body = fourBytes(type, position);
  return std::string("*\x18" "C") + escaped(body + littleEndian32(crc32(body)));
}

std::string dataSubpacket32(std::string_view data, End end) {
  std::string covered(data);
  covered += static_cast<char>(end);
  // The CRC covers the plain data and the end byte, but not the ZDLE between them. The end byte
  // stays unescaped: escaping yields only 0x40-0x5f and 0xc0-0xdf, so 'h', 'i' or 'k' after a ZDLE
  // cannot be mistaken for an escaped byte.
  return escaped(data) + kZdle + static_cast<char>(end) + escaped(littleEndian32(crc32(covered)));
}

std::string fileInformation(std::string_view name, uint64_t size, uint64_t mtime) {
  char rest[128];
  // The size comes twice, as the file's own and as the total for the one file: size 100 and mtime
  // 8 give "100 10 100644 0 1 100".
  std::snprintf(rest, sizeof rest, "%llu %llo 100644 0 1 %llu", static_cast<unsigned long long>(size),
                static_cast<unsigned long long>(mtime), static_cast<unsigned long long>(size));
  std::string info(name);
  info += '\0';
  info += rest;
  info += '\0';
  return info;
}

std::optional<Header> takeHexHeader(std::string& received) {
  for (size_t at = received.find("\x18" "B"); at != std::string::npos; at = received.find("\x18" "B", at + 1)) {
    // Fourteen digits make seven bytes: type, four of position, two of CRC. The buffer is left as
    // it is, so a later call with more bytes finds the same header again.
    if (received.size() < at + 2 + 14) return std::nullopt;  // not whole yet
    std::array<unsigned char, 7> bytes{};
    bool hex = true;
    for (size_t i = 0; i < bytes.size() && hex; ++i) {
      int high = hexValue(received[at + 2 + 2 * i]), low = hexValue(received[at + 3 + 2 * i]);
      hex = high >= 0 && low >= 0;
      bytes[i] = static_cast<unsigned char>(high * 16 + low);
    }
    if (!hex) continue;
    std::string body(bytes.begin(), bytes.begin() + 5);
    if (crc16(body) != ((bytes[5] << 8) | bytes[6])) continue;
    // Only the header itself goes, up to its last digit; a line end or XON behind it stays and is
    // skipped by the next search.
    received.erase(0, at + 16);
    return Header{bytes[0], static_cast<uint32_t>(bytes[1] | (bytes[2] << 8) | (bytes[3] << 16) |
                                                  (static_cast<uint32_t>(bytes[4]) << 24))};
  }
  return std::nullopt;
}

}  // namespace korvabuse::zmodem
