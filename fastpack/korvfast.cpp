/*
 * Makes fastpackets from menus and installs them as FastScreens. With /M a part is written as
 * separator, random screen ID and menu text, and the same ID is put in front of the menu file so
 * that the two match. With /A the parts are read one after another, each giving a pair of lines in
 * FASTSCN.DAT and a numbered screen file. Written files are closed before a later step reads them
 * back.
 */
#include "fastpack/korvfast.h"

#include <cctype>

#include "fastpack/fastscn_list.h"
#include "fastpack/packet_reader.h"

namespace korv::fastpack {

namespace {
constexpr int kYellow = 14;
constexpr uint8_t kFirstIdCode = kFirstScreenIdCode;
// 256 - 33 leaves 223 codes, so an offset of 0 to 222 added to 33 fits a byte and passes
// isValidScreenId at installation.
constexpr uint32_t kIdCodes = 256 - kFirstIdCode;  // 33 to 255
constexpr unsigned kIdPauseMs = 10;

}  // namespace

int KorvFast::run() {
  const auto& args = machine_.arguments();
  // The letter is the second character of the first argument, so /m and -M both select M. With
  // fewer than two arguments the option stays NUL, which is why addPacket can take args[1]
  // unchecked.
  char option = args.size() >= 2 && args[0].size() >= 2
                    ? static_cast<char>(std::toupper(static_cast<unsigned char>(args[0][1])))
                    : '\0';
  if (option == 'M') {
    makePacket(args);
  } else if (option == 'A') {
    addPacket(args);
  } else {
    showUsage();
  }
  return 0;
}

void KorvFast::showUsage() {
  Screen& screen = machine_.screen();
  screen.textColor(kYellow);
  screen.clearWindow();
  screen.writeLine("KORVFAST [/M | /A] <packetfile> [<ansifile>]");
  screen.writeLine();
  screen.writeLine("/M will make an Korvalin Plus fastpacket. (for sysops)");
  screen.writeLine("              Ansifile should be an ASCII or ANSI menu.");
  screen.writeLine();
  screen.writeLine("/A will add an Korvalin Plus fastpacket to the Korvalin Plus");
  screen.writeLine("configuration. (For users who just downloaded a fastpacket)");
}

// ---- /M ----

void KorvFast::makePacket(const std::vector<std::string>& args) {
  if (args.size() < 3) return showUsage();
  const std::string& packetName = args[1];
  const std::string& menuName = args[2];
  InputFile menu = io_.tryOpenRead(menuName);
  if (!menu) return showUsage();
  // An empty menu makes no screen. Refused before anything is written, so no packet is left
  // with a part that has an ID and no menu.
  char first;
  if (menu->read(&first, 1) == 0) machine_.runtimeError(kDosReadError, "the menu file is empty");
  // The emptiness test consumed the first byte; without the rewind the copy would start at the
  // second.
  if (!menu->seek(0)) machine_.runtimeError(kDosReadError, "cannot read " + menuName);

  // Asked before the part is created, because a new packet's first part is written under the
  // packet's own name.
  bool packetExisted = io_.exists(packetName);
  std::string partName = packetExisted ? std::string(kNewPartFile) : packetName;
  OutputFile part = io_.create(partName);
  io_.write(part, std::string(kSeparatorLength, static_cast<char>(kSeparatorByte)), partName);
  std::string screenId = makeScreenId(part, partName);
  io_.copyAll(*menu, menuName, part, partName);
  io_.close(part, partName);
  menu.reset();

  if (packetExisted) appendPart(packetName);
  // The part took its copy of the menu earlier, so the packet does not contain the prefix added
  // here.
  rewriteMenu(menuName, screenId);
  machine_.screen().writeLine("To add additional menus to this packet, repeat the command.");
}

std::string KorvFast::makeScreenId(OutputFile& part, std::string_view partName) {
  machine_.randomize();
  std::string screenId;
  for (size_t i = 0; i < kScreenIdLength; ++i) {
    char c = static_cast<char>(kFirstIdCode + machine_.random().next(kIdCodes));
    screenId.push_back(c);
    io_.write(part, std::string_view(&c, 1), partName);
    // The tool has always paused after each character (120 ms in all); kept so a run takes the
    // time users know.
    machine_.timer().delay(kIdPauseMs);
  }
  return screenId;
}

// Joins the old packet and the new part in a work file, then copies the result back over the
// packet. The packet is recreated only after the joined file is complete and closed, so a failure
// while joining leaves the old one as it was.
void KorvFast::appendPart(const std::string& packetName) {
  {
    OutputFile extended = io_.create(kExtendedPacketFile);
    InputFile old = io_.openRead(packetName);
    io_.copyAll(*old, packetName, extended, kExtendedPacketFile);
    InputFile part = io_.openRead(kNewPartFile);
    io_.copyAll(*part, kNewPartFile, extended, kExtendedPacketFile);
    io_.close(extended, kExtendedPacketFile);
  }
  InputFile extended = io_.openRead(kExtendedPacketFile);
  OutputFile packet = io_.create(packetName);
  io_.copyAll(*extended, kExtendedPacketFile, packet, packetName);
  io_.close(packet, packetName);
  extended.reset();
  io_.remove(kExtendedPacketFile);
  // KORVFAST.$$3 stays: it is the new part on its own, which operators have used to send a
  // single new screen.
}

// Puts the ID and 12 backspaces before the menu text: the terminal receives the ID, then the
// cursor steps back to where it began and the menu is drawn over it.
void KorvFast::rewriteMenu(const std::string& menuName, const std::string& screenId) {
  {
    OutputFile rewritten = io_.create(kRewrittenMenuFile);
    io_.write(rewritten, screenId, kRewrittenMenuFile);
    io_.write(rewritten, std::string(kScreenIdLength, static_cast<char>(kBackspace)), kRewrittenMenuFile);
    InputFile menu = io_.openRead(menuName);
    io_.copyAll(*menu, menuName, rewritten, kRewrittenMenuFile);
    io_.close(rewritten, kRewrittenMenuFile);
  }
  io_.remove(menuName);
  InputFile rewritten = io_.openRead(kRewrittenMenuFile);
  OutputFile menu = io_.create(menuName);
  io_.copyAll(*rewritten, kRewrittenMenuFile, menu, menuName);
  io_.close(menu, menuName);
  rewritten.reset();
  io_.remove(kRewrittenMenuFile);
}

// ---- /A ----

void KorvFast::addPacket(const std::vector<std::string>& args) {
  const std::string& packetName = args[1];
  InputFile packet = io_.tryOpenRead(packetName);
  if (!packet) return showUsage();
  FileSource& source = *packet;
  BufferedInput input(source);
  PacketReader reader(input);
  if (!reader.readSeparator()) {
    if (source.failed()) machine_.runtimeError(kDosReadError, "cannot read " + packetName);
    return showUsage();
  }
  bool moreParts = true;
  while (moreParts) {
    std::string screenId;
    if (!reader.readScreenId(screenId)) {
      machine_.runtimeError(kDosReadError, "the packet ends inside a screen ID");
    }
    // A damaged or forged part is refused before it touches the list; parts already added stay.
    if (!isValidScreenId(screenId)) return showUsage();
    if (!addPart(reader, screenId, moreParts)) return;
    // BufferedInput shows a read error as the end of the source, so without this check a part cut
    // short could pass for the last one.
    if (source.failed()) machine_.runtimeError(kDosReadError, "cannot read " + packetName);
  }
}

// Expects the reader just behind the screen ID. The list is counted again for each part, so every
// new pair moves the number on: 4 lines give entry 3 and the file FASTSCN.3.
bool KorvFast::addPart(PacketReader& reader, const std::string& screenId, bool& moreParts) {
  const std::string listPath = io_.path(kFastScreenListFile);
  long lines = countLines(listPath);
  if (lines < 0) {
    OutputFile created = io_.create(kFastScreenListFile);
    io_.close(created, kFastScreenListFile);
    lines = 0;
  } else if (listIsFull(lines)) {
    Screen& screen = machine_.screen();
    // The running count has no line end; the message goes on rows of its own.
    if (screen.whereX() != 1) screen.writeLine();
    screen.writeLine("Korvalin Plus is currently configured to handle only 30");
    screen.writeLine("FastScreens. They have all been used.");
    return false;
  }
  int number = nextEntryNumber(lines);
  {
    // The cut comes before the line-end check because it can change the last byte: a list ending
    // in "FASTSCN.2" and a Ctrl-Z ends in the digit once cut, and then needs a line end.
    if (!cutAtEndOfFileMark(listPath)) machine_.runtimeError(kDosWriteError, "cannot write FASTSCN.DAT");
    bool needsLineEnd = lacksFinalLineEnd(listPath);
    OutputFile list = io_.openAppend(kFastScreenListFile);
    // A list edited by hand may lack its last line end; the new trigger must not join that line.
    if (needsLineEnd) io_.write(list, "\r\n", kFastScreenListFile);
    io_.write(list, formatEntry(screenId, number), kFastScreenListFile);
    io_.close(list, kFastScreenListFile);
  }
  std::string screenName = screenFileName(number);
  OutputFile screenFile = io_.create(screenName);
  PartEnd end = reader.copyMenu(
      [&](std::span<const uint8_t> bytes) { io_.write(screenFile, bytes, screenName); });
  io_.close(screenFile, screenName);
  showCount(number);
  // A separator with nothing behind it also ends the packet; otherwise addPacket would look for
  // another screen ID there.
  moreParts = end == PartEnd::separator && reader.hasMore();
  return true;
}

// Goes back to column 1 and writes no line end, so each count replaces the one before. Numbers
// rise during a run, so the new text is at least as long as the old and covers it.
void KorvFast::showCount(int number) {
  Screen& screen = machine_.screen();
  screen.gotoXY(1, screen.whereY());
  screen.write(number == 1 ? std::string("1 screen total.") : std::to_string(number) + " screens total.");
}

}  // namespace korv::fastpack
