// The speed the user gets: the real korvalin binary in the configuration a new user has (the
// SCRIPTS.CFG korvcfg writes: ANSI, colour codes and Avatar on; the status line shown), online,
// taking the board-like and the plain stream from a local server over a socket, through the
// built-in modem (a telnet call) and through raw TCP. In the same run libvterm is fed from the
// same kind of socket, and `cat` reading the socket is the floor. At the end the MB/s of each,
// the ratios and korvalin's memory before and after the stream are printed.
//
// korvalin runs in a pipeline (standard output /dev/null), so its time is that of the whole
// receive path without a terminal's drawing. Its time counts from the server's first byte to its
// exit, less the same for a stream of a few bytes (the settling after the hang-up, the exit). The
// server holds every call idle for kHold first: korvalin's standard input ends as the call comes
// up, and the hold lets it see that end while the call is on in every run, so that it follows the
// call to its end and settles after the hang-up in the stream's runs and the empty ones alike.
// Beside the wall clock each row gives the reader's CPU time (cpu_s, user and system) and the MB/s
// on it (cpu_MB/s): korvalin's and cat's process from wait4, libvterm's thread; korvalin's less the
// least of the empty runs'. On a loaded machine the ratios on the CPU time are the ones to quote,
// since the wall clock also counts the waits for a core.
// Every case runs KORV_BENCH_RUNS times (default 5), in rounds that the library interleaves at
// random with the other cases' runs, and the summary gives the fastest of each: on a shared machine
// a slow spell lasts seconds, and runs of one case back to back would all fall into it.
// KORV_BENCH_STREAM_BYTES shortens the streams; KORV_BENCH_KORVALIN names another korvalin binary
// (an earlier build, for a before-and-after comparison in one run).

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <map>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "bench/e2e/stream_server.h"
#include "bench/emulation/bbs_stream.h"
#include "bench/emulation/libvterm_reference.h"
#include "config/settings.h"
#include "platform/sim/sim_machine.h"

extern "C" {
#include <vterm.h>
}

namespace {

using Clock = std::chrono::steady_clock;
using korv::bench::StreamServer;
using korv::bench::telnetEscaped;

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

double cpuSeconds(const rusage& usage) {
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double threadCpuSeconds() {
  timespec now{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// The wall clock from the connection to the end, and the CPU time (user and system) of the reader
// alone: on a loaded machine the wall clock counts the waits for a core, the CPU time does not.
struct Timing {
  double seconds = 0;
  double cpuSeconds = 0;
};

// `cat` from the socket to /dev/null.
Timing runCat(const std::string& bytes) {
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
  rusage usage{};
  ::wait4(pid, &status, 0, &usage);
  return {seconds(Clock::now() - start), cpuSeconds(usage)};
}

// libvterm on an 80x25 screen, fed what each read of the socket gives (4 KiB at most, as the
// in-process reference takes it).
Timing runLibvtermSocket(const std::string& bytes) {
  StreamServer server(bytes);
  const auto start = Clock::now();
  const double cpuStart = threadCpuSeconds();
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
  return {seconds(Clock::now() - start), threadCpuSeconds() - cpuStart};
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
  Timing time;
  bool called = true;  // false when korvalin ended without calling the server
  long rssStartKiB = 0, rssEndKiB = 0, peakKiB = 0;
};

constexpr std::chrono::milliseconds kHold(200);

// korvalin in a fresh directory with a new user's SCRIPTS.CFG, its line on COM1 (`modem` dials
// the server, `tcp` connects to it), standard output /dev/null; from the stream's first byte to its exit.
KorvalinRun runKorvalin(const std::string& bytes, bool modem) {
  StreamServer server(bytes, kHold);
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
    rusage usage{};
    if (::wait4(pid, &status, WNOHANG, &usage) == pid) {
      run.time.cpuSeconds = cpuSeconds(usage);
      break;
    }
    if (closed) {
      const long rss = statusKiB(pid, "VmRSS:");
      if (rss > 0) run.rssEndKiB = rss;
      const long peak = statusKiB(pid, "VmHWM:");
      if (peak > 0) run.peakKiB = peak;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  run.called = server.accepted();
  if (run.called) run.time.seconds = seconds(Clock::now() - server.sendingAt());
  return run;
}

std::map<std::string, KorvalinRun> memory;
// MB/s on the CPU time of each benchmark, by its name without the "/iterations:1/manual_time".
std::map<std::string, double> cpuRates;

const char* kindName(bool bbs) { return bbs ? "Bbs" : "Plain"; }

void reportTime(benchmark::State& state, const std::string& name, size_t bytes, Timing time) {
  state.SetIterationTime(time.seconds);
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
  // Plain values, not rates: the library would divide a rate by the wall clock.
  state.counters["cpu_s"] = time.cpuSeconds;
  const double rate = time.cpuSeconds > 0 ? static_cast<double>(bytes) / time.cpuSeconds / 1e6 : 0;
  state.counters["cpu_MB/s"] = rate;
  cpuRates[name] = std::max(cpuRates[name], rate);
}

// How many times each case runs (KORV_BENCH_RUNS, default 5).
int runsPerCase() {
  const char* text = std::getenv("KORV_BENCH_RUNS");
  const int runs = text && *text ? std::atoi(text) : 5;
  return std::max(runs, 1);
}

void BM_Cat(benchmark::State& state, bool bbs) {
  for (auto _ : state)
    reportTime(state, std::string("BM_Cat/") + kindName(bbs), stream(bbs).size(),
               runCat(stream(bbs)));
}

void BM_LibvtermSocket(benchmark::State& state, bool bbs) {
  for (auto _ : state)
    reportTime(state, std::string("BM_LibvtermSocket/") + kindName(bbs), stream(bbs).size(),
               runLibvtermSocket(stream(bbs)));
}

void BM_Korvalin(benchmark::State& state, bool bbs, bool modem) {
  const std::string& text = stream(bbs);
  const std::string sent = modem ? telnetEscaped(text) : text;
  const std::string tiny = "\r\n";
  for (auto _ : state) {
    // The fixed cost is the fastest of a few empty runs, on the wall clock and on the CPU each: on a
    // shared machine a stall only adds, and one slow empty run would otherwise be taken from the
    // stream's time.
    Timing base = runKorvalin(tiny, modem).time;
    for (int i = 0; i < 2; ++i) {
      const Timing empty = runKorvalin(tiny, modem).time;
      base.seconds = std::min(base.seconds, empty.seconds);
      base.cpuSeconds = std::min(base.cpuSeconds, empty.cpuSeconds);
    }
    KorvalinRun run = runKorvalin(sent, modem);
    if (!run.called) {
      state.SkipWithError("korvalin ended without calling the server (see KORV_BENCH_KORVALIN)");
      break;
    }
    run.peakKiB = std::max(run.peakKiB, run.rssEndKiB);
    const std::string name = std::string("BM_Korvalin/") + kindName(bbs) + (modem ? "Modem" : "Tcp");
    // The memory over all the rounds: the first start, the largest end and peak.
    KorvalinRun& kept = memory[name];
    if (kept.rssStartKiB == 0) kept.rssStartKiB = run.rssStartKiB;
    kept.rssEndKiB = std::max(kept.rssEndKiB, run.rssEndKiB);
    kept.peakKiB = std::max(kept.peakKiB, run.peakKiB);
    if (run.time.seconds <= base.seconds) {
      state.SkipWithError("the stream took no longer than an empty run: the machine was too busy to tell");
      break;
    }
    const Timing streamTime = {run.time.seconds - base.seconds, std::max(run.time.cpuSeconds - base.cpuSeconds, 0.0)};
    reportTime(state, name, text.size(), streamTime);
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
    const std::string suffix = "/iterations:1/manual_time";
    for (const char* kind : {"Bbs", "Plain"}) {
      const std::string catName = std::string("BM_Cat/") + kind, vtermName = std::string("BM_LibvtermSocket/") + kind;
      const double cat = rate(catName + suffix), vterm = rate(vtermName + suffix);
      const double catCpu = cpuRates[catName], vtermCpu = cpuRates[vtermName];
      std::printf("%-5s stream: cat %.1f MB/s (CPU %.1f MB/s), libvterm %.1f MB/s (CPU %.1f MB/s) (MB = 10^6 bytes)\n",
                  kind, cat, catCpu, vterm, vtermCpu);
      for (const char* way : {"Modem", "Tcp"}) {
        const std::string name = std::string("BM_Korvalin/") + kind + way;
        const double ours = rate(name + suffix);
        if (ours == 0) {
          std::printf("  korvalin %-5s not measured (see its row above)\n", way);
          continue;
        }
        const KorvalinRun& run = memory[name];
        std::printf("  korvalin %-5s %.1f MB/s: %.2f x libvterm, %.2f x cat; RSS %ld KiB at the start, %ld KiB at the "
                    "end, peak %ld KiB\n",
                    way, ours, vterm > 0 ? ours / vterm : 0, cat > 0 ? ours / cat : 0, run.rssStartKiB,
                    run.rssEndKiB, run.peakKiB);
        // On the CPU: korvalin's process (user and system, less an empty run's) against libvterm's
        // thread, each with its own reads of the socket; the figure to quote on a loaded machine.
        const double oursCpu = cpuRates[name];
        std::printf("  korvalin %-5s CPU %.2f s, %.1f MB/s: %.2f x libvterm on CPU, %.2f x cat on CPU\n", way,
                    oursCpu > 0 ? static_cast<double>(streamBytes()) / 1e6 / oursCpu : 0, oursCpu,
                    vtermCpu > 0 ? oursCpu / vtermCpu : 0, catCpu > 0 ? oursCpu / catCpu : 0);
      }
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  ::signal(SIGPIPE, SIG_IGN);
  // The rounds, unless the command line sets them itself.
  std::vector<char*> args(argv, argv + argc);
  std::string repetitions = "--benchmark_repetitions=" + std::to_string(runsPerCase());
  std::string interleaving = "--benchmark_enable_random_interleaving=true";
  if (std::none_of(argv + 1, argv + argc, [](const char* a) { return std::string_view(a).starts_with("--benchmark_repetitions"); })) {
    args.push_back(repetitions.data());
    args.push_back(interleaving.data());
  }
  int count = static_cast<int>(args.size());
  args.push_back(nullptr);
  benchmark::Initialize(&count, args.data());
  EndToEndReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
