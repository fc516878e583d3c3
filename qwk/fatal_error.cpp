/*
 * Shows the last screen before the program ends: a heading, one message, for archiverFailed also
 * the archiver's output, then a pause and the halt. A detail that is not empty replaces the kind's
 * own message. The session's lastDosError feeds both the text of a failed start and the exit code,
 * and lastOutput the listing, so callers set them beforehand.
 */
#include "qwk/fatal_error.h"

#include <string>
#include <vector>

namespace korv::qwk {

namespace {

constexpr int kLightRed = 12, kLightGrey = 7, kBlack = 0;
constexpr unsigned kFatalPauseMs = 2000;
constexpr int kFirstOutputRow = 4, kLastOutputRow = 24;

// What the archiver said, below the message: its last lines that fit, each cut to the row, with
// control characters shown as blanks so its text cannot move the cursor about.
void showOutput(Screen& screen, std::string_view output) {
  // Starts with one empty line so that back() is valid for the first character; empty lines at the
  // end are dropped below.
  std::vector<std::string> lines(1);
  for (char c : output) {
    if (c == '\n') {
      lines.emplace_back();
    } else if (c != '\r') {
      // Without the cast, bytes from 128 up would be negative where char is signed, and turn into
      // blanks.
      lines.back().push_back(static_cast<unsigned char>(c) < 32 ? ' ' : c);
    }
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  size_t room = kLastOutputRow - kFirstOutputRow + 1;
  // Rows 4 to 24 hold 21 lines: of 30 lines the first 9 are skipped, and the last one lands on row
  // 24.
  size_t first = lines.size() > room ? lines.size() - room : 0;
  for (size_t i = first; i < lines.size(); ++i) {
    screen.gotoXY(1, kFirstOutputRow + static_cast<int>(i - first));
    for (char c : lines[i].substr(0, kScreenColumns - 1)) screen.writeGlyph(static_cast<uint8_t>(c));
  }
}

std::string kindMessage(const QwkSession& s, FatalKind kind, std::string_view programName) {
  switch (kind) {
    case FatalKind::packetMissing: return s.packetBaseName + ".QWK - Filename not found.";
    case FatalKind::messagesMissing: return "MESSAGES.DAT not found, QWK file not valid.";
    case FatalKind::controlMissing: return "CONTROL.DAT not found, QWK file not valid.";
    case FatalKind::archiverFailed: return "PKUNZIP Error.";
    case FatalKind::archiverNotStarted: {
      std::string_view text = dosErrorText(s.lastDosError);
      // Codes without a text show nothing at all, not half a sentence.
      if (text.empty()) return {};
      // The texts bring their own blanks, so code 2 gives " File not found when loading " and the
      // name.
      return std::string(text) + "when loading " + std::string(programName);
    }
  }
  return {};
}

}  // namespace

std::string_view dosErrorText(int dosError) {
  switch (dosError) {
    case 2: return " File not found ";
    case 3: return " Path not found ";
    case 5: return " Access denied  ";
    case 6: return " Invalid handle ";
    case 8: return " Not enough memory ";
    case 10: return " Invalid environment ";
    case 11: return " Invalid format ";
    case 18: return " No more files ";
    default: return {};
  }
}

void qwkFatalError(QwkSession& s, FatalKind kind, std::string_view programName, std::string_view detail) {
  Screen& screen = s.machine.screen();
  screen.textColor(kLightRed);
  screen.textBackground(kBlack);
  screen.clearWindow();
  screen.write("Korvalin Plus QWK Mail Fatal Error:\r\n");
  screen.textColor(kLightGrey);
  std::string message = detail.empty() ? kindMessage(s, kind, programName) : std::string(detail);
  if (!message.empty()) screen.write(message);
  screen.write("\r\n");
  if (kind == FatalKind::archiverFailed) showOutput(screen, s.lastOutput);
  s.machine.timer().delay(kFatalPauseMs);
  // The DOS error is added for every kind: archiverNotStarted (6) with error 2 exits with 8.
  s.machine.halt(static_cast<int>(kind) + s.lastDosError);
}

}  // namespace korv::qwk
