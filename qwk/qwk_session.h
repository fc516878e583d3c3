#pragma once
// The state of one run of the reader: what the packet told us, what the user has written so far,
// and the machine it all runs on. Built fresh for every run, so tests start clean.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/machine.h"
#include "platform/text_lines.h"
#include "qwk/packet_text.h"
#include "qwk/work_directory.h"

namespace korv::qwk {

// The bounds of a run.
struct QwkLimits {
  // The largest member of a packet that is unpacked (stated in the README): MESSAGES.DAT of a big
  // mail packet is a few megabytes, and a packet that unpacks to more is refused or stopped.
  uint64_t memberBytes = 64ull << 20;
};

struct QwkSession {
  explicit QwkSession(Machine& m, QwkLimits l = {}) : machine(m), limits(l) {}

  Machine& machine;
  QwkLimits limits;
  std::string packetBaseName;
  std::string userName;
  bool receiptOffered = false;
  Taglines taglines;
  uint16_t replyCount = 0;
  // The DOS error of the last outside program started (0 when it could be started): it is added
  // to the exit code of a fatal error.
  int lastDosError = 0;
  // What the last archiver wrote to its standard output and error, shown when it fails.
  std::string lastOutput;
  // Where the packet is unpacked and the replies are packed; shared with the shutdown handler,
  // which removes it at any end.
  std::shared_ptr<WorkDirectory> work = std::make_shared<WorkDirectory>();

  // The name of a conference, read afresh from CONTROL.DAT each time; empty when none.
  [[nodiscard]] std::string conferenceName(uint32_t number);
  // Host path of a file in the current directory (or the directory a name gives).
  [[nodiscard]] std::string hostPath(std::string_view dosName) const { return machine.files().resolve(dosName); }

  // One reader serves every text file of the run, opened and closed around each reading.
  TextFile textLines;
  // Where CONTROL.DAT lies on the host, found once: the file itself is read afresh each time.
  std::string controlPath;
};

// Opens a text file of the current directory and feeds its lines (cut to 255) to `use`;
// false when the file cannot be opened. Readings do not nest: `use` must not read another file.
bool readTextLines(QwkSession& session, std::string_view dosName, const std::function<void(const NextLine&)>& use);

// Whether an outside program can be started: a file of that name in the current directory or the
// machine's program map.
[[nodiscard]] bool programPresent(Machine& machine, std::string_view dosName);

}  // namespace korv::qwk
