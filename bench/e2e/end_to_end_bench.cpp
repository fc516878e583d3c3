// The speed the user gets: the real korvalin binary in the configuration a new user has (the
// SCRIPTS.CFG korvcfg writes: ANSI, colour codes and Avatar on; the status line shown), online,
// taking the board-like and the plain stream from a local server over a socket, through the
// built-in modem (a telnet call) and through raw TCP. In the same run libvterm is fed from the
// same kind of socket, and `cat` reading the socket is the floor. At the end the MB/s of each,
// the ratios and korvalin's memory before and after the stream are printed.
//
// korvalin runs in a pipeline (standard output /dev/null), so its time is that of the whole
// receive path without a terminal's drawing. Its time counts from the connection to its exit,
// less the same for a stream of a few bytes (the dial, the settling after the hang-up, the exit).
// KORV_BENCH_STREAM_BYTES shortens the streams; KORV_BENCH_KORVALIN names another korvalin binary
// (an earlier build, for a before-and-after comparison in one run).

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <thread>

#include "bench/emulation/bbs_stream.h"
#include "bench/emulation/libvterm_reference.h"
#include "config/settings.h"
#include "platform/sim/sim_machine.h"

extern "C" {
#include <vterm.h>
}

namespace {

using Clock = std::chrono::steady_clock;

size_t streamBytes() {
  const char* text = std::getenv("KORV_BENCH_STREAM_BYTES");
  size_t bytes = text ? std::strtoull(text, nullptr, 10) : 0;
  return bytes > 0 ? bytes : (64u << 20);
}

const std::string& stream(bool bbs) {
  static const std::string board = korv::bench::generateBbsStream(streamBytes(), 1994);
  static const std::string plain = korv::bench::generatePlainStream(streamBytes(), 1994);
  return bbs ? board : plain;
}

// A telnet peer sends a data byte FFh twice.
std::string telnetEscaped(const std::string& text) {
  std::string out;
  out.reserve(text.size() + text.size() / 64);
  for (char c : text) {
    out += c;
    if (static_cast<uint8_t>(c) == 0xFF) out += c;
  }
  return out;
}

// One connection: the stream sent as fast as the reader takes it, whatever comes back read and
// dropped (an unread byte at close would reset the connection and lose the reader's last data),
// then the sending side closed and the reader's close awaited.
class StreamServer {
 public:
  explicit StreamServer(const std::string& bytes) : bytes_(bytes) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    int on = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener_, 1) != 0)
      std::abort();
    socklen_t length = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serve(); });
  }
  ~StreamServer() {
    thread_.join();
    ::close(listener_);
  }
  int port() const { return port_; }
  bool accepted() const { return accepted_.load(); }
  Clock::time_point acceptedAt() const { return acceptedAt_; }

 private:
  void serve() {
    int fd = ::accept(listener_, nullptr, nullptr);
    acceptedAt_ = Clock::now();
    accepted_ = true;
    if (fd < 0) return;
    ::fcntl(fd, F_SETFL, O_NONBLOCK);
    size_t sent = 0;
    char sink[65536];
    while (sent < bytes_.size()) {
      pollfd p{fd, POLLIN | POLLOUT, 0};
      if (::poll(&p, 1, -1) <= 0) continue;
      if (p.revents & POLLIN) {
        if (::read(fd, sink, sizeof sink) == 0) break;
      }
      if (p.revents & POLLOUT) {
        ssize_t n = ::send(fd, bytes_.data() + sent, bytes_.size() - sent, MSG_NOSIGNAL);
        if (n > 0) sent += static_cast<size_t>(n);
      }
      if (p.revents & (POLLERR | POLLHUP)) break;
    }
    ::shutdown(fd, SHUT_WR);
    ::fcntl(fd, F_SETFL, 0);
    while (::read(fd, sink, sizeof sink) > 0) {
    }
    ::close(fd);
  }

  const std::string& bytes_;
  int listener_ = -1;
  int port_ = 0;
  std::thread thread_;
  std::atomic<bool> accepted_{false};
  Clock::time_point acceptedAt_{};
};

int connectTo(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) std::abort();
  return fd;
}

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// `cat` from the socket to /dev/null.
double runCat(const std::string& bytes) {
  StreamServer server(bytes);
  const auto start = Clock::now();
  int fd = connectTo(server.port());
  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(fd, 0);
    int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    ::execlp("cat", "cat", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(fd);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return seconds(Clock::now() - start);
}

// libvterm on an 80x25 screen, fed what each read of the socket gives (4 KiB at most, as the
// in-process reference takes it).
double runLibvtermSocket(const std::string& bytes) {
  StreamServer server(bytes);
  const auto start = Clock::now();
  int fd = connectTo(server.port());
  VTerm* vt = vterm_new(25, 80);
  vterm_set_utf8(vt, 0);
  VTermScreen* screen = vterm_obtain_screen(vt);
  vterm_screen_reset(screen, 1);
  char buffer[4096];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    vterm_input_write(vt, buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  VTermScreenCell cell;
  vterm_screen_get_cell(screen, VTermPos{0, 0}, &cell);
  benchmark::DoNotOptimize(cell);
  vterm_free(vt);
  return seconds(Clock::now() - start);
}

long statusKiB(pid_t pid, const char* field) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(field, 0) == 0) return std::strtol(line.c_str() + std::string(field).size(), nullptr, 10);
  }
  return 0;
}

struct KorvalinRun {
  double seconds = 0;
  long rssStartKiB = 0, rssEndKiB = 0, peakKiB = 0;
};

// korvalin in a fresh directory with a new user's SCRIPTS.CFG, its line on COM1 (`modem` dials
// the server, `tcp` connects to it), standard output /dev/null; from the connection to its exit.
KorvalinRun runKorvalin(const std::string& bytes, bool modem) {
  StreamServer server(bytes);
  korv::TempDir dir;
  dir.write(korv::kSettingsFileName, korv::formatSettings(korv::newConfigSettings(1)));
  int keys[2];
  if (::pipe(keys) != 0) std::abort();
  const std::string line = modem ? "modem" : "tcp:127.0.0.1:" + std::to_string(server.port());
  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(keys[0], 0);
    ::close(keys[0]);
    ::close(keys[1]);
    int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    ::dup2(null, 2);
    if (::chdir(dir.path().c_str()) != 0) ::_exit(126);
    ::setenv("KORV_COM1", line.c_str(), 1);
    ::unsetenv("KORV_MACHINE_CONFIG");
    const char* chosen = std::getenv("KORV_BENCH_KORVALIN");
    const std::string program = chosen && *chosen ? chosen : std::string(KORV_BIN) + "/korvalin";
    ::execl(program.c_str(), "korvalin", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(keys[0]);
  if (modem) {
    const std::string dial = "ATDT127.0.0.1:" + std::to_string(server.port()) + "\r";
    if (::write(keys[1], dial.data(), dial.size()) < 0) std::abort();
  }
  KorvalinRun run;
  // The input ends once the call is up, so that the program follows the call to its end and exits.
  bool closed = false;
  int status = 0;
  for (;;) {
    if (!closed && server.accepted()) {
      ::close(keys[1]);
      closed = true;
      run.rssStartKiB = statusKiB(pid, "VmRSS:");
    }
    if (::waitpid(pid, &status, WNOHANG) == pid) break;
    if (closed) {
      const long rss = statusKiB(pid, "VmRSS:");
      if (rss > 0) run.rssEndKiB = rss;
      const long peak = statusKiB(pid, "VmHWM:");
      if (peak > 0) run.peakKiB = peak;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  run.seconds = seconds(Clock::now() - server.acceptedAt());
  return run;
}

std::map<std::string, KorvalinRun> memory;

void reportTime(benchmark::State& state, size_t bytes, double time) {
  state.SetIterationTime(time);
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
}

void BM_Cat(benchmark::State& state, bool bbs) {
  for (auto _ : state) reportTime(state, stream(bbs).size(), runCat(stream(bbs)));
}

void BM_LibvtermSocket(benchmark::State& state, bool bbs) {
  for (auto _ : state) reportTime(state, stream(bbs).size(), runLibvtermSocket(stream(bbs)));
}

void BM_Korvalin(benchmark::State& state, bool bbs, bool modem) {
  const std::string& text = stream(bbs);
  const std::string sent = modem ? telnetEscaped(text) : text;
  const std::string tiny = "\r\n";
  for (auto _ : state) {
    // The fixed cost is the fastest of a few empty runs: on a shared machine a stall only adds, and
    // one slow empty run would otherwise be taken from the stream's time.
    double base = runKorvalin(tiny, modem).seconds;
    for (int i = 0; i < 2; ++i) base = std::min(base, runKorvalin(tiny, modem).seconds);
    KorvalinRun run = runKorvalin(sent, modem);
    memory[std::string("BM_Korvalin/") + (bbs ? "Bbs" : "Plain") + (modem ? "Modem" : "Tcp")] = run;
    if (run.seconds <= base) {
      state.SkipWithError("the stream took no longer than an empty run: the machine was too busy to tell");
      break;
    }
    reportTime(state, text.size(), run.seconds - base);
  }
}

#define KORV_E2E(name, ...)                                                                        \
  BENCHMARK_CAPTURE(name, __VA_ARGS__)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond)
KORV_E2E(BM_Cat, Bbs, true);
KORV_E2E(BM_LibvtermSocket, Bbs, true);
KORV_E2E(BM_Korvalin, BbsModem, true, true);
KORV_E2E(BM_Korvalin, BbsTcp, true, false);
KORV_E2E(BM_Cat, Plain, false);
KORV_E2E(BM_LibvtermSocket, Plain, false);
KORV_E2E(BM_Korvalin, PlainModem, false, true);
KORV_E2E(BM_Korvalin, PlainTcp, false, false);

class EndToEndReporter : public korv::bench::RateReporter {
 public:
  void Finalize() override {
    RateReporter::Finalize();
    for (const char* kind : {"Bbs", "Plain"}) {
      const double cat = rate(std::string("BM_Cat/") + kind + "/iterations:1/manual_time");
      const double vterm = rate(std::string("BM_LibvtermSocket/") + kind + "/iterations:1/manual_time");
      std::printf("%-5s stream: cat %.1f MB/s, libvterm %.1f MB/s (MB = 10^6 bytes)\n", kind, cat, vterm);
      for (const char* way : {"Modem", "Tcp"}) {
        const std::string name = std::string("BM_Korvalin/") + kind + way + "/iterations:1/manual_time";
        const double ours = rate(name);
        if (ours == 0) {
          std::printf("  korvalin %-5s not measured (see its row above)\n", way);
          continue;
        }
        const KorvalinRun& run = memory[name.substr(0, name.size() - std::string("/iterations:1/manual_time").size())];
        std::printf("  korvalin %-5s %.1f MB/s: %.2f x libvterm, %.2f x cat; RSS %ld KiB at the start, %ld KiB at the "
                    "end, peak %ld KiB\n",
                    way, ours, vterm > 0 ? ours / vterm : 0, cat > 0 ? ours / cat : 0, run.rssStartKiB,
                    run.rssEndKiB, run.peakKiB);
      }
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  ::signal(SIGPIPE, SIG_IGN);
  benchmark::Initialize(&argc, argv);
  EndToEndReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
