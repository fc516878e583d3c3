/*
 * Feeds text files through the session's one reader, opened and closed around each use, and keeps
 * the host path of CONTROL.DAT so that repeated name lookups need not resolve it again.
 */
#include "qwk/qwk_session.h"

namespace korv::qwk {

namespace {

bool readLinesAt(TextFile& reader, const std::string& hostPath, const std::function<void(const NextLine&)>& use) {
  if (!reader.open(hostPath)) return false;
  use(linesOf(reader.lines()));
  reader.close();
  return true;
}

}  // namespace

bool readTextLines(QwkSession& session, std::string_view dosName,
                   const std::function<void(const NextLine&)>& use) {
  return readLinesAt(session.textLines, session.hostPath(dosName), use);
}

std::string QwkSession::conferenceName(uint32_t number) {
  std::string name;
  auto use = [&](const NextLine& next) { name = conferenceNameFrom(next, number); };
  // A file that opens but lacks the number counts as read, so the path is kept and the name comes
  // back empty.
  if (controlPath.empty() || !readLinesAt(textLines, controlPath, use)) {
    // Not found yet, or gone from where it was: the name is looked up again.
    controlPath = hostPath("CONTROL.DAT");
    (void)readLinesAt(textLines, controlPath, use);
  }
  return name;
}

bool programPresent(Machine& machine, std::string_view dosName) { return machine.programAvailable(dosName); }

}  // namespace korv::qwk
