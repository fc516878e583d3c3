#include "qwk/qwk_session.h"

namespace korv::qwk {

bool readTextLines(const QwkSession& session, std::string_view dosName,
                   const std::function<void(const NextLine&)>& use) {
  TextReader reader;
  if (!reader.open(session.hostPath(dosName))) return false;
  use([&reader](std::string& line) { return reader.readLine(line, kMaxLine); });
  reader.close();
  return true;
}

std::string QwkSession::conferenceName(uint32_t number) const {
  std::string name;
  (void)readTextLines(*this, "CONTROL.DAT", [&](const NextLine& next) { name = conferenceNameFrom(next, number); });
  return name;
}

bool programPresent(Machine& machine, std::string_view dosName) { return machine.programAvailable(dosName); }

}  // namespace korv::qwk
