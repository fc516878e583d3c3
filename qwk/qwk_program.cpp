#include "qwk/qwk_program.h"

#include <optional>
#include <vector>

#include "qwk/binary_file.h"
#include "qwk/fatal_error.h"
#include "qwk/message_reader.h"
#include "qwk/packet_name.h"
#include "qwk/reply_composer.h"
#include "qwk/zip_entries.h"

namespace korv::qwk {

namespace {

constexpr int kExitNoPacketName = 1;

// A directory larger than this is no mail packet.
constexpr uint64_t kMaxZipDirectory = 16u << 20;

std::optional<std::vector<ZipEntry>> readZipListing(BinaryFile& packet) {
  uint64_t size = packet.size();
  uint64_t tailOffset = size > kZipTailSize ? size - kZipTailSize : 0;
  std::vector<uint8_t> tail(static_cast<size_t>(size - tailOffset));
  packet.seek(tailOffset);
  if (packet.read(tail) != tail.size()) return std::nullopt;
  auto dir = findZipDirectory(tail, tailOffset);
  if (!dir || dir->size > kMaxZipDirectory) return std::nullopt;
  std::vector<uint8_t> bytes(static_cast<size_t>(dir->size));
  packet.seek(dir->offset);
  if (packet.read(bytes) != bytes.size()) return std::nullopt;
  return parseZipDirectory(bytes, dir->count);
}

std::string askPacketName(Machine& m) {
  if (!m.arguments().empty()) return m.arguments().front();
  m.screen().write("QWK File to use?: ");
  return m.keyboard().readLine(m.screen(), kMaxLine);
}

// Reads the zip directory of the packet and refuses a packet that would put a program we start,
// or a link, into the current directory.
void checkPacket(QwkSession& s, const std::string& packetName) {
  BinaryFile packet(s.machine);
  packet.openRead(s.hostPath(packetName));
  auto listing = readZipListing(packet);
  packet.close();
  if (!listing) qwkFatalError(s, FatalKind::archiverFailed);
  std::string refused = refusedEntry(*listing);
  if (!refused.empty()) {
    qwkFatalError(s, FatalKind::archiverFailed, {}, packetName + " holds " + refused + ", not unpacked.");
  }
}

void runArchiver(QwkSession& s, std::string_view program, std::string_view commandLine) {
  ProgramResult r = s.machine.runProgram(program, commandLine);
  s.lastDosError = r.dosError;
  if (r.dosError != 0) qwkFatalError(s, FatalKind::archiverNotStarted, program);
  if (r.exitCode != 0) qwkFatalError(s, FatalKind::archiverFailed);
}

void readPacketTexts(QwkSession& s) {
  if (!s.machine.files().exists("CONTROL.DAT")) qwkFatalError(s, FatalKind::controlMissing);
  if (!readTextLines(s, "CONTROL.DAT", [&](const NextLine& next) { s.userName = userNameFrom(next); })) {
    s.machine.runtimeError(2, "CONTROL.DAT");
  }
  s.receiptOffered = false;
  (void)readTextLines(s, "DOOR.ID", [&](const NextLine& next) { s.receiptOffered = receiptOfferedFrom(next); });
  s.taglines = Taglines{};
  (void)readTextLines(s, "TAGLINES.TXT", [&](const NextLine& next) { s.taglines = taglinesFrom(next); });
}

}  // namespace

int runKorvqwk(Machine& machine) {
  QwkSession s(machine);
  machine.screen().clearWindow();
  s.replyCount = 0;

  std::string name = askPacketName(machine);
  if (name.empty()) return kExitNoPacketName;
  s.packetBaseName = packetBaseName(name);
  const std::string packetName = s.packetBaseName + ".QWK";
  if (!machine.files().exists(packetName)) qwkFatalError(s, FatalKind::packetMissing);

  // Without an unpacker nothing can land here, and a missing PKUNZIP.EXE must be reported as such
  // (with its DOS error), whatever the packet holds.
  if (programPresent(machine, "PKUNZIP.EXE")) checkPacket(s, packetName);
  runArchiver(s, "PKUNZIP.EXE", "-o " + packetName);
  readPacketTexts(s);

  MessageReader reader(s, [&s](QwkHeader& header) { composeReply(s, header); });
  reader.run();

  if (s.replyCount > 0) {
    runArchiver(s, "PKZIP.EXE", s.packetBaseName + ".REP " + s.packetBaseName + ".MSG");
  }
  for (const char* file : {"CONTROL.DAT", "DOOR.ID", "MESSAGES.DAT"}) {
    if (machine.files().exists(file)) (void)machine.files().remove(file);
  }
  return 0;
}

}  // namespace korv::qwk
