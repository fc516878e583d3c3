// CONTROL.DAT, DOOR.ID and TAGLINES.TXT readers, the header block parser and the zip directory
// reader over arbitrary bytes; the file line reader checked against the in-memory one.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>

#include "platform/sim/sim_machine.h"
#include "qwk/packet_text.h"
#include "qwk/qwk_header.h"
#include "qwk/zip_entries.h"

using namespace korv::qwk;
using korv::MemoryLines;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  {
    MemoryLines lines(text, kText);
    (void)userNameFrom(linesOf(lines));
  }
  for (uint32_t number : {0u, 1u, 7u, 99u, 100u, 65535u}) {
    MemoryLines lines(text, kText);
    (void)conferenceNameFrom(linesOf(lines), number);
  }
  {
    MemoryLines lines(text, kText);
    (void)receiptOfferedFrom(linesOf(lines));
  }
  {
    MemoryLines lines(text, kText);
    (void)taglinesFrom(linesOf(lines));
  }
  std::span<const uint8_t> bytes(data, size);
  for (size_t at = 0; at + kBlockSize <= size; at += kBlockSize) {
    QwkHeader h = parseQwkHeader(bytes.subspan(at).first<kBlockSize>());
    (void)textBlocksOf(h);
  }
  if (auto dir = findZipDirectory(bytes, 0)) {
    if (dir->offset + dir->size <= size) {
      if (auto entries = parseZipDirectory(bytes.subspan(dir->offset, dir->size), dir->count)) (void)refusedEntry(*entries);
    }
  }
  (void)parseZipDirectory(bytes, size % 7);

  // From a file, a Ctrl-Z ends the text; otherwise the lines are those of the same bytes in memory.
  static korv::TempDir dir;  // one directory for the whole fuzzing run
  static korv::TextFile fileLines;
  dir.write("T.TXT", text);
  if (!fileLines.open(dir.file("T.TXT"))) std::abort();
  MemoryLines memory(text.substr(0, text.find('\x1A')), kText);
  NextLine fromFile = linesOf(fileLines.lines()), fromMemory = linesOf(memory);
  std::string a, b;
  for (;;) {
    bool more = fromFile(a);
    if (more != fromMemory(b) || (more && a != b)) std::abort();
    if (!more) break;
  }
  fileLines.close();
  return 0;
}
