// bench_tmux_board: the local board of tmux_flood.sh, the benchmark that shows a board-like stream
// in a tmux pane through korvalin and through cat.
//
//   bench_tmux_board settings FILE                   a new user's SCRIPTS.CFG (what korvcfg writes)
//   bench_tmux_board serve BYTES MARKER telnet|raw   one call on a free port of 127.0.0.1
//
// `serve` sends the board-like stream of about BYTES bytes, ended at a line end and followed by
// the attributes' reset and a line holding MARKER alone, so that the stream is shown to its end once
// MARKER is on the screen (`telnet` doubles the FFh bytes for the modem's telnet call, `raw` sends
// them as they are). It writes "listening on 127.0.0.1:PORT" once it accepts the call, then
// "accepted NS" with the call's start on the system clock in nanoseconds since the epoch (the
// clock of `date +%s%N`), and "done" after the call's end.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "bench/e2e/stream_server.h"
#include "bench/emulation/bbs_stream.h"
#include "config/settings.h"

namespace {

int usage() {
  std::fprintf(stderr,
               "usage: bench_tmux_board settings FILE\n"
               "       bench_tmux_board serve BYTES MARKER telnet|raw\n");
  return 2;
}

// The generator may cut its last sequence; the stream ends at its last whole line instead, so that
// the marker is text on a line of its own in the default colours on every terminal.
std::string markedStream(size_t bytes, const std::string& marker) {
  std::string text = korv::bench::generateBbsStream(bytes, 1994);
  const size_t lineEnd = text.rfind("\r\n");
  text.resize(lineEnd == std::string::npos ? 0 : lineEnd + 2);
  return text + "\x1b[0m\r\n" + marker + "\x1b[K\r\n";
}

int serve(size_t bytes, const std::string& marker, bool telnet) {
  std::string text = markedStream(bytes, marker);
  if (telnet) text = korv::bench::telnetEscaped(text);
  {
    korv::bench::StreamServer server(text);
    std::printf("listening on 127.0.0.1:%d\n", server.port());
    std::fflush(stdout);
    while (!server.accepted()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The steady clock's accept time on the system clock, which the script's clock reads.
    const auto sinceAccept = korv::bench::StreamServer::Clock::now() - server.acceptedAt();
    const auto start = std::chrono::system_clock::now() - sinceAccept;
    const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(start.time_since_epoch());
    std::printf("accepted %lld\n", static_cast<long long>(nanoseconds.count()));
    std::fflush(stdout);
  }
  std::printf("done\n");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "settings" && argc == 3) {
    std::ofstream out(argv[2], std::ios::binary);
    out << korv::formatSettings(korv::newConfigSettings(1));
    return out.good() ? 0 : 1;
  }
  if (command == "serve" && argc == 5) {
    const size_t bytes = std::strtoull(argv[2], nullptr, 10);
    const std::string way = argv[4];
    if (bytes == 0 || *argv[3] == '\0' || (way != "telnet" && way != "raw")) return usage();
    return serve(bytes, argv[3], way == "telnet");
  }
  return usage();
}
