// Received data from a local telnet server through the built-in modem, the UART model, the
// driver's interrupt handler and ring, to receiveChar, unpaced; beside it, the same server read
// with plain recv() calls as the floor that the kernel sets. Counters: bytes per second, and
// nanoseconds of the reading thread's CPU per byte.
#include <arpa/inet.h>
#include <libtelnet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <atomic>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "modem/modem.h"
#include "platform/host/serial_ports.h"
#include "platform/sim/sim_machine.h"
#include "serial/serial_driver.h"
#include "serial/tests/loopback.h"

namespace korv {
namespace {

constexpr size_t kPayload = 16 * 1024 * 1024;

double threadCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Sends kPayload data bytes (1 to 255, so receiveChar can count them; 0xFF doubled on the wire)
// to the one client it accepts, after offering binary mode.
class StreamServer {
 public:
  StreamServer() {
    korv::testing::LoopbackSocket s = korv::testing::bindLoopback(1);
    fd_ = s.fd;
    port_ = s.port;
    std::string chunk;
    for (int i = 0; chunk.size() < 65536; ++i) {
      char c = static_cast<char>(1 + i % 255);
      chunk.push_back(c);
      if (c == '\xFF') chunk.push_back(c);
    }
    chunk_ = chunk;
    chunkData_ = 0;
    for (size_t i = 0; i < chunk_.size(); ++i) {
      ++chunkData_;
      if (chunk_[i] == '\xFF') ++i;
    }
    thread_ = std::thread([this] { serve(); });
  }
  ~StreamServer() {
    thread_.join();
    close(fd_);
  }
  uint16_t port() const { return port_; }

 private:
  void serve() {
    int c = accept(fd_, nullptr, nullptr);
    const unsigned char offers[] = {255, 251, 0, 255, 253, 0, 255, 251, 3, 255, 251, 1};
    (void)!send(c, offers, sizeof offers, MSG_NOSIGNAL);
    size_t sent = 0;
    while (sent < kPayload) {
      if (send(c, chunk_.data(), chunk_.size(), MSG_NOSIGNAL) <= 0) break;
      sent += chunkData_;
    }
    // Drain what the client says, then end the call.
    shutdown(c, SHUT_WR);
    char buf[1024];
    while (recv(c, buf, sizeof buf, 0) > 0) {
    }
    close(c);
  }
  int fd_ = -1;
  uint16_t port_ = 0;
  std::string chunk_;
  size_t chunkData_ = 0;
  std::thread thread_;
};

void BM_ModemToReceiveChar(benchmark::State& state) {
  size_t bytes = 0;
  double cpu = 0;
  for (auto _ : state) {
    state.PauseTiming();
    TempDir dir;
    SimMachine machine(dir.path());
    SerialDriver driver(machine);
    attachLine(machine, 1, std::make_shared<Modem>(machine));
    StreamServer server;
    (void)driver.openPort(1);
    driver.raiseDtr();
    driver.setBaudRate(38400);
    driver.sendString("ATDT127.0.0.1:" + std::to_string(server.port()) + "\r");
    std::string head;
    while (head.find("CONNECT 38400\r\n") == std::string::npos) {
      machine.poll();
      while (uint8_t c = driver.receiveChar()) head.push_back(static_cast<char>(c));
    }
    state.ResumeTiming();
    double start = threadCpuSeconds();
    size_t got = 0;
    while (got < kPayload) {
      machine.poll();
      while (driver.receiveChar() != 0) ++got;
    }
    cpu += threadCpuSeconds() - start;
    bytes += got;
    state.PauseTiming();
    driver.dropDtr();
    for (int i = 0; i < 10; ++i) machine.advance(10000);
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
  state.counters["cpu_ns_per_byte"] = cpu * 1e9 / static_cast<double>(bytes);
}
BENCHMARK(BM_ModemToReceiveChar)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The floor: the same server's stream read with recv() into a buffer, nothing else.
void BM_PlainRecvReference(benchmark::State& state) {
  size_t bytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    StreamServer server;
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(server.port());
    (void)connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    state.ResumeTiming();
    std::vector<char> buf(65536);
    ssize_t n;
    while ((n = recv(fd, buf.data(), buf.size(), 0)) > 0) bytes += static_cast<size_t>(n);
    close(fd);
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(BM_PlainRecvReference)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
}  // namespace korv

BENCHMARK_MAIN();
