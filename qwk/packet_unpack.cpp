#include "qwk/packet_unpack.h"

#include <dirent.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

#include <array>
#include <optional>
#include <vector>

#include "platform/text_case.h"
#include "qwk/binary_file.h"
#include "qwk/fatal_error.h"
#include "qwk/zip_entries.h"

namespace korv::qwk {

namespace {

// The members the reader uses; nothing else of a packet is unpacked.
constexpr std::array<const char*, 3> kMembers = {"CONTROL.DAT", "MESSAGES.DAT", "DOOR.ID"};

// A directory larger than this is no mail packet.
constexpr uint64_t kMaxZipDirectory = 16u << 20;

// Taken members may be read and written by the user alone, and never run.
constexpr mode_t kMemberMode = S_IRUSR | S_IWUSR;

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

[[noreturn]] void refuse(QwkSession& s, const std::string& packetName, const std::string& why) {
  qwkFatalError(s, FatalKind::archiverFailed, {}, packetName + " " + why + ", not unpacked.");
}

uint64_t freeBytes(const std::string& directory) {
  struct statvfs fs{};
  if (::statvfs(directory.c_str(), &fs) != 0) return UINT64_MAX;  // unknown: the unpacker will tell
  return static_cast<uint64_t>(fs.f_bavail) * fs.f_frsize;
}

// Reads the packet's directory, refuses what must not be unpacked, and gives the members to
// extract: those of the three that the packet holds at its top level.
std::vector<std::string> checkPacket(QwkSession& s, const std::string& packetName) {
  BinaryFile packet(s.machine);
  packet.openRead(s.hostPath(packetName));
  auto listing = readZipListing(packet);
  packet.close();
  if (!listing) refuse(s, packetName, "has an unreadable zip directory");
  std::string refused = refusedEntry(*listing);
  if (!refused.empty()) refuse(s, packetName, "holds " + refused);

  std::vector<std::string> members;
  uint64_t total = 0;
  for (const char* member : kMembers) {
    bool held = false;
    for (const ZipEntry& entry : *listing) {
      if (!equalsNoCase(entry.name, member)) continue;
      if (entry.size > s.limits.memberBytes) {
        refuse(s, packetName, "holds " + entry.name + " larger than " + std::to_string(s.limits.memberBytes) + " bytes");
      }
      total += entry.size;
      held = true;
    }
    if (held) members.emplace_back(member);
  }
  if (total > freeBytes(s.machine.files().currentHostDirectory())) refuse(s, packetName, "needs more room than the disk has");
  return members;
}

void runUnpacker(QwkSession& s, const std::string& commandLine) {
  RunOptions options;
  options.output = &s.lastOutput;
  options.fileSizeLimit = s.limits.memberBytes;
  ProgramResult r = s.machine.runProgram("PKUNZIP.EXE", commandLine, options);
  s.lastDosError = r.dosError;
  if (r.dosError != 0) qwkFatalError(s, FatalKind::archiverNotStarted, "PKUNZIP.EXE");
  if (r.exitCode != 0) qwkFatalError(s, FatalKind::archiverFailed);
}

// The file the unpacker wrote for `member` in the work directory, whatever its case; empty when
// there is none.
std::string findMember(const std::string& directory, const char* member) {
  std::string found;
  if (DIR* dir = ::opendir(directory.c_str())) {
    while (dirent* entry = ::readdir(dir)) {
      if (equalsNoCase(entry->d_name, member)) found = entry->d_name;
    }
    ::closedir(dir);
  }
  return found;
}

// Moves a member from the work directory into the current directory as a plain file of the user's
// that cannot be run. A link or anything but a plain file is refused.
void takeMember(QwkSession& s, const std::string& packetName, const char* member) {
  const std::string& work = s.work->path();
  std::string name = findMember(work, member);
  if (name.empty()) return;
  std::string from = work + "/" + name;
  struct stat st{};
  if (::lstat(from.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) refuse(s, packetName, "holds " + name + " as no plain file");
  if (::chmod(from.c_str(), kMemberMode) != 0) s.machine.runtimeError(5, from);
  // The rename replaces whatever had the name here, a link included, and never writes through it.
  std::string to = s.hostPath(member);
  if (::rename(from.c_str(), to.c_str()) != 0) s.machine.runtimeError(5, to);
}

}  // namespace

void unpackPacket(QwkSession& s, const std::string& packetName) {
  // Without an unpacker nothing can land here, and a missing PKUNZIP.EXE must be reported as such
  // (with its DOS error), whatever the packet holds.
  bool canUnpack = programPresent(s.machine, "PKUNZIP.EXE");
  std::vector<std::string> members(kMembers.begin(), kMembers.end());
  if (canUnpack) members = checkPacket(s, packetName);
  if (canUnpack && members.empty()) return;  // nothing the reader uses: CONTROL.DAT is missing

  const std::string& here = s.machine.files().currentHostDirectory();
  if (!s.work->make(here)) s.machine.runtimeError(5, here);
  // PKUNZIP's form: options, the archive, the target directory, the members.
  std::string commandLine = "-o " + packetName + " " + s.work->name() + "\\";
  for (const std::string& member : members) commandLine += " " + member;
  runUnpacker(s, commandLine);
  for (const char* member : kMembers) takeMember(s, packetName, member);
  s.work->remove();
}

}  // namespace korv::qwk
