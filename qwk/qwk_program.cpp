#include "qwk/qwk_program.h"

#include "qwk/fatal_error.h"
#include "qwk/message_reader.h"
#include "qwk/packet_name.h"
#include "qwk/packet_unpack.h"
#include "qwk/reply_composer.h"
#include "qwk/reply_packet.h"

namespace korv::qwk {

namespace {

constexpr int kExitNoPacketName = 1;

std::string askPacketName(Machine& m) {
  if (!m.arguments().empty()) return m.arguments().front();
  m.screen().write("QWK File to use?: ");
  bool ended = false;  // a name typed without Enter before the input ended still counts
  return m.keyboard().readLine(m.screen(), kMaxLine, ended);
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

int runKorvqwk(Machine& machine) { return runKorvqwkWith(machine, QwkLimits{}); }

int runKorvqwkWith(Machine& machine, const QwkLimits& limits) {
  QwkSession s(machine, limits);
  // Every end of the run (fatal errors, run-time errors, signals, the normal end) passes the
  // shutdown handler; the handler keeps the work directory alive for as long as it may run.
  machine.setShutdownHandler([work = s.work] { work->remove(); });
  machine.screen().clearWindow();
  s.replyCount = 0;

  std::string name = askPacketName(machine);
  if (name.empty()) return kExitNoPacketName;
  s.packetBaseName = packetBaseName(name);
  const std::string packetName = s.packetBaseName + ".QWK";
  if (!machine.files().exists(packetName)) qwkFatalError(s, FatalKind::packetMissing);

  unpackPacket(s, packetName);
  readPacketTexts(s);

  // The end of input while reading or replying ends the reader like "A": what was written is packed.
  MessageReader reader(s, [&s](QwkHeader& header) { composeReply(s, header); });
  reader.run();

  if (s.replyCount > 0) packReplies(s);
  for (const char* file : {"CONTROL.DAT", "DOOR.ID", "MESSAGES.DAT"}) {
    if (machine.files().exists(file)) (void)machine.files().remove(file);
  }
  return 0;
}

}  // namespace korv::qwk
