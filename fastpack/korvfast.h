#pragma once
// KORVFAST: makes FastScreen packets (/M, for board operators) and adds downloaded packets to the
// terminal's FastScreen list (/A, for users). Every way it ends is exit code 0; a wrong command
// line shows the usage text.

#include <string>
#include <vector>

#include "fastpack/file_io.h"
#include "platform/machine.h"

namespace korv::fastpack {

class PacketReader;

inline constexpr std::string_view kNewPartFile = "KORVFAST.$$3";      // a part for an existing packet
inline constexpr std::string_view kExtendedPacketFile = "KORVFAST.$$2";  // old packet + new part
inline constexpr std::string_view kRewrittenMenuFile = "KORVFAST.$$$";   // the menu with the ID in front
inline constexpr uint8_t kBackspace = 8;

class KorvFast {
 public:
  explicit KorvFast(Machine& machine) : machine_(machine), io_(machine) {}
  int run();

 private:
  void makePacket(const std::vector<std::string>& args);
  void addPacket(const std::vector<std::string>& args);
  std::string makeScreenId(OutputFile& part, std::string_view partName);
  void appendPart(const std::string& packetName);
  void rewriteMenu(const std::string& menuName, const std::string& screenId);
  // Adds one part whose ID has been read; false when the list is full.
  bool addPart(PacketReader& reader, const std::string& screenId, bool& moreParts);
  void showCount(int number);
  void showUsage();

  Machine& machine_;
  FileIo io_;
};

}  // namespace korv::fastpack
