// korvabuse: abuse from the remote, as a table of cases run against the real korvalin. For each
// case a board of this program's own listens on 127.0.0.1, korvalin calls it (over raw TCP as
// "com1 = tcp:..." or through the built-in modem's telnet), and the board sends what a hostile
// or broken board could send. What each case checks: korvalin is still running afterwards; its
// memory (RSS, sampled every 20 ms while the case runs) grew by less than 64 MB; everything sent
// went through the interpreters (a cursor-position query after it is answered); a key typed a
// second into the case ("while") and one typed afterwards ("after") reach the board within a
// second; and SIGTERM still ends it through its normal shutdown (the exit logged, code 143).
//
//   korvabuse KORVALIN [--short|--full] [WORD]
//   korvabuse KORVALIN --soak SECONDS
//
// WORD runs only the cases whose name holds it. --soak runs the soak described at soak() below.
// --short runs every case with smaller amounts, for ctest; without it the amounts are those of
// the reliability figures (10^6 queries, 100 MB without a line end) and the run takes minutes.
#include <arpa/inet.h>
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
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "config/settings.h"
#include "tools/abuse/zmodem_frames.h"

// Below, beside the soak.
bool waitFor(const std::function<bool()>& condition, double seconds);

namespace {

namespace zmodem = korvabuse::zmodem;
using Clock = std::chrono::steady_clock;
constexpr long kRssBoundKb = 64 * 1024;

double secondsSince(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

long rssKb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  return 0;
}

// The board's side of the call: one listening socket, one accepted connection.
class Board {
 public:
  // `smallWindow`: the board's receive buffer is kept at its smallest, so that what the terminal
  // sends to a board that does not read waits in the terminal rather than in the kernel.
  explicit Board(bool smallWindow) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    if (smallWindow) {
      int bytes = 1;  // the kernel raises it to its minimum
      ::setsockopt(listener_, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes);
    }
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listener_, 4) != 0) {
      std::perror("board");
      std::exit(2);
    }
    socklen_t len = sizeof a;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
  }
  ~Board() {
    if (fd_ >= 0) ::close(fd_);
    ::close(listener_);
  }
  int port() const { return port_; }
  bool accept(double seconds) {
    pollfd p{listener_, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(seconds * 1000)) != 1) return false;
    fd_ = ::accept(listener_, nullptr, nullptr);
    if (fd_ < 0) return false;
    ::fcntl(fd_, F_SETFL, O_NONBLOCK);
    return true;
  }
  // Sends `bytes` for at most `seconds`; reads (and counts) what the terminal sends meanwhile when
  // `reading`. Returns the bytes the terminal took.
  size_t send(std::string_view bytes, double seconds, bool reading) {
    size_t sent = 0;
    Clock::time_point start = Clock::now();
    while (sent < bytes.size() && secondsSince(start) < seconds) {
      pollfd p{fd_, static_cast<short>(POLLOUT | (reading ? POLLIN : 0)), 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      if (p.revents & POLLIN) readSome();
      if (p.revents & (POLLERR | POLLHUP)) break;
      if (p.revents & POLLOUT) {
        ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n > 0) sent += static_cast<size_t>(n);
        else if (n < 0 && errno != EAGAIN) break;
      }
    }
    return sent;
  }
  // Reads until `text` arrives (or `seconds` pass, or the terminal closes); true when it came.
  bool readUntil(std::string_view text, double seconds) {
    Clock::time_point start = Clock::now();
    while (secondsSince(start) < seconds) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 20) != 1) continue;
      if (!readSome()) return false;
      if (tail_.find(text) != std::string::npos) {
        tail_.clear();
        return true;
      }
    }
    return false;
  }
  // Waits until the terminal has dealt with everything sent so far: a cursor move and a
  // position query after it, answered only once what came before has gone through its
  // interpreters; a line end and the attribute reset come first, and the probe is sent again
  // until answered, in case an interpreter was left inside a sequence that swallowed one. The
  // number of probes sent; 0 when no answer came within `seconds`.
  int synchronise(double seconds) {
    Clock::time_point start = Clock::now();
    int probes = 0;
    while (secondsSince(start) < seconds) {
      send(kProbe, seconds, true);
      ++probes;
      if (readUntil("\x1b[07;13R", 2)) return probes;  // the answer pads to two digits
    }
    return 0;
  }
  static constexpr std::string_view kProbe = "\r\n\x1b[0m\x1b[7;13H\x1b[6n";
  size_t received() const { return received_; }
  // The cursor-position reports read so far: each ends in "R", which on a raw line nothing else the
  // terminal sends holds (a telnet answer's option byte may).
  size_t reports() const { return reports_; }
  // When the key marker "~" was first read since the last forgetMarker(); nullopt before.
  std::optional<Clock::time_point> markerSeen() const { return markerSeen_; }
  void forgetMarker() { markerSeen_.reset(); }
  // Everything read from now on is also kept here, for a case that parses the terminal's answers.
  void keep() { keeping_ = true; }
  std::string& kept() { return kept_; }
  // Reads what comes within `seconds`, once; false when the terminal closed.
  bool readFor(double seconds) {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(seconds * 1000)) != 1) return true;
    return readSome();
  }
  void close() {
    ::close(fd_);
    fd_ = -1;
  }

 private:
  bool readSome() {
    char buffer[65536];
    ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
    if (n <= 0) return false;
    received_ += static_cast<size_t>(n);
    reports_ += static_cast<size_t>(std::count(buffer, buffer + n, 'R'));
    if (!markerSeen_ && std::memchr(buffer, '~', static_cast<size_t>(n))) markerSeen_ = Clock::now();
    if (keeping_) kept_.append(buffer, static_cast<size_t>(n));
    tail_.append(buffer, static_cast<size_t>(n));
    if (tail_.size() > 64) tail_.erase(0, tail_.size() - 64);
    return true;
  }
  int listener_ = -1, fd_ = -1, port_ = 0;
  size_t received_ = 0, reports_ = 0;
  std::string tail_;  // the last bytes received, where readUntil looks
  bool keeping_ = false;
  std::string kept_;
  std::optional<Clock::time_point> markerSeen_;
};

// SCRIPTS.CFG with the interpreters on and the session log KORV.LOG, and the machine configuration
// with COM1 as `com1`. With `autoDownload`, Zmodem's auto-download is on and receives into the
// directory DL, so that whatever lands beside it is outside the download directory.
void writeFiles(const std::string& dir, const std::string& com1, bool autoDownload = false) {
  korv::Settings s;
  s.logFileName = "KORV.LOG";
  s.ansiOn = s.avatarOn = s.fcolorOn = true;
  if (autoDownload) {
    s.autoUpload = true;
    s.downloadDir = "DL\\";
    std::filesystem::create_directory(dir + "/DL");
  }
  std::ofstream(dir + "/SCRIPTS.CFG", std::ios::binary) << korv::formatSettings(s);
  std::ofstream(dir + "/korvmach.cfg") << "com1 = " << com1 << "\nmouse = off\nspeaker = bell\nprinter = file\n";
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// korvalin in a directory of its own, its keys from a pipe, its memory sampled meanwhile.
class Korvalin {
 public:
  Korvalin(const std::string& program, const std::string& dir, const std::string& com1, bool autoDownload)
      : dir_(dir) {
    writeFiles(dir, com1, autoDownload);
    int keys[2];
    if (::pipe(keys) != 0) std::exit(2);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(keys[0], 0);
      int out = ::open((dir + "/screen.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      ::dup2(out, 1);
      ::dup2(out, 2);
      ::close(keys[1]);
      if (::chdir(dir.c_str()) != 0) ::_exit(127);
      ::setenv("KORV_MACHINE_CONFIG", (dir + "/korvmach.cfg").c_str(), 1);
      ::setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
      ::setenv("HOME", dir.c_str(), 1);
      ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(keys[0]);
    keys_ = keys[1];
    sampler_ = std::thread([this] {
      while (!stop_) {
        long kb = rssKb(pid_);
        if (kb > peakKb_) peakKb_ = kb;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
    });
  }
  ~Korvalin() {
    stop_ = true;
    sampler_.join();
    if (keys_ >= 0) ::close(keys_);
    if (!ended_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  void type(std::string_view keys) { (void)!::write(keys_, keys.data(), keys.size()); }
  bool alive() {
    if (ended_) return false;
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      ended_ = true;
      status_ = status;
      return false;
    }
    return true;
  }
  long rssNowKb() const { return rssKb(pid_); }
  long peakKb() const { return peakKb_; }
  void resetPeak() { peakKb_ = rssKb(pid_); }
  // SIGTERM, then up to five seconds for the normal exit; the exit code (128 + 15 after a normal
  // shutdown on SIGTERM), or 256 + the signal that killed it.
  int terminate() {
    if (alive()) {
      ::kill(pid_, SIGTERM);
      for (int i = 0; i < 500 && alive(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      if (alive()) return -1;
    }
    return WIFEXITED(status_) ? WEXITSTATUS(status_) : 256 + WTERMSIG(status_);
  }
  std::string log() const { return readFile(dir_ + "/KORV.LOG"); }
  const std::string& dir() const { return dir_; }
  pid_t pid() const { return pid_; }

 private:
  std::string dir_;
  pid_t pid_ = -1;
  int keys_ = -1;
  bool ended_ = false;
  int status_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<long> peakKb_{0};
  std::thread sampler_;
};

enum class Line { kRaw, kTelnet };

struct Outcome {
  size_t sent = 0;
  std::string note;
  bool keyCheck = true;  // wait until all was dealt with, then type a key and wait for it at the board
  // False for a case that runs a transfer: a key typed meanwhile waits for the transfer's end, as
  // the transfer program has the line; when it arrived goes into the note instead.
  bool keyWhile = true;
  bool ok = true;
};

struct Case {
  const char* name;
  Line line;
  bool boardReads;  // while the case runs; a board that does not read has the smallest window
  std::function<Outcome(Board&, Korvalin&, bool shortRun)> run;
  bool autoDownload = false;  // Zmodem auto-download on, into DL
};

std::string repeat(std::string_view piece, size_t times) {
  std::string s;
  s.reserve(piece.size() * times);
  for (size_t i = 0; i < times; ++i) s += piece;
  return s;
}

constexpr char kIac = '\xff', kSb = '\xfa', kSe = '\xf0';

// After the board hung up: the terminal sees the carrier go and logs the call's end.
Outcome carrierLoss(Korvalin& k) {
  Outcome o;
  o.keyCheck = false;
  Clock::time_point closed = Clock::now();
  while (secondsSince(closed) < 5 && k.log().find("Carrier dropped") == std::string::npos)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  o.ok = k.log().find("Carrier dropped") != std::string::npos;
  char note[64];
  std::snprintf(note, sizeof note, "carrier loss logged after %.1f s", secondsSince(closed));
  o.note = o.ok ? note : "carrier loss NOT logged within 5 s";
  return o;
}

// The transfer program korvalin started: its child process, or -1 when it has none.
pid_t childOf(pid_t parent) {
  std::ifstream children("/proc/" + std::to_string(parent) + "/task/" + std::to_string(parent) + "/children");
  long pid = -1;
  return children >> pid ? static_cast<pid_t>(pid) : -1;
}

// The board's side of a Zmodem session, for the cases that send files: it plays the sender, reads
// the receiver's answers from what the terminal sends and waits for them.
class ZmodemBoard {
 public:
  ZmodemBoard(Board& board, Korvalin& korvalin) : board_(board), korvalin_(korvalin) { board_.keep(); }
  size_t sent() const { return sent_; }

  // The first of the receiver's headers of one of `types` within `seconds`; nullopt when none came
  // (or the terminal closed). Other headers met on the way are dropped.
  std::optional<zmodem::Header> await(std::initializer_list<int> types, double seconds) {
    Clock::time_point start = Clock::now();
    for (;;) {
      while (std::optional<zmodem::Header> h = zmodem::takeHexHeader(board_.kept()))
        if (std::find(types.begin(), types.end(), h->type) != types.end()) return h;
      // Five CANs: the receiver cancelled the session (a real receiver's answer to a name it
      // refuses outright).
      if (board_.kept().find("\x18\x18\x18\x18\x18") != std::string::npos) {
        board_.kept().clear();
        return zmodem::Header{zmodem::kCan, 0};
      }
      if (secondsSince(start) >= seconds || !board_.readFor(0.02)) return std::nullopt;
    }
  }
  // What a board sends when the user has asked for a download: the command line for the user's
  // terminal to see, and ZRQINIT, whose start the terminal's detector knows. True once the
  // receiver answers with ZRINIT. As real senders do, the offer is made again when no answer
  // comes (after a quiet pause, which the detector's rest after a transfer wants).
  bool start() {
    for (int attempt = 0; attempt < 3; ++attempt) {
      if (attempt > 0) pause();
      board_.kept().clear();
      put("rz\r" + zmodem::hexHeader(zmodem::kRqInit));
      std::optional<zmodem::Header> h = await({zmodem::kRInit}, 5);
      if (h && h->type == zmodem::kRInit) return true;
    }
    return false;
  }
  // ZFILE with `name`: the receiver's answer (ZRPOS to have the file, ZSKIP not to, ...).
  std::optional<zmodem::Header> offer(std::string_view name, uint64_t size) {
    put(zmodem::binaryHeader32(zmodem::kFile) +
        zmodem::dataSubpacket32(zmodem::fileInformation(name, size, kFileTime), zmodem::End::kW));
    return await({zmodem::kRPos, zmodem::kSkip, zmodem::kFErr, zmodem::kAbort, zmodem::kRInit, zmodem::kNak,
                  zmodem::kCan, zmodem::kFin},
                 10);
  }
  // ZDATA from `position`, in subpackets of 1 KB that need no answer; the bytes sent.
  size_t data(uint32_t position, std::string_view bytes) {
    std::string frame = zmodem::binaryHeader32(zmodem::kData, position);
    for (size_t at = 0; at < bytes.size(); at += 1024)
      frame += zmodem::dataSubpacket32(bytes.substr(at, 1024), zmodem::End::kG);
    return put(frame);
  }
  // A whole file from the start, then ZEOF: true once the receiver asks for the next one.
  bool wholeFile(std::string_view bytes) {
    put(zmodem::binaryHeader32(zmodem::kData) + zmodem::dataSubpacket32(bytes, zmodem::End::kE) +
        zmodem::hexHeader(zmodem::kEof, static_cast<uint32_t>(bytes.size())));
    return await({zmodem::kRInit}, 10).has_value();
  }
  // ZFIN, the receiver's ZFIN and "over and out".
  bool finish() {
    put(zmodem::hexHeader(zmodem::kFin));
    bool answered = await({zmodem::kFin}, 10).has_value();
    put("OO");
    return answered;
  }
  // The board keeps quiet (reading all the while) until the terminal's transfer program has
  // ended and its detector rests no more.
  void pause() {
    Clock::time_point start = Clock::now();
    while (secondsSince(start) < 10 && childOf(korvalin_.pid()) > 0) board_.readFor(0.05);
    start = Clock::now();
    while (secondsSince(start) < 1.5) board_.readFor(0.05);
  }

  static constexpr uint64_t kFileTime = 1'500'000'000;  // the sender's file time: not "now"

 private:
  size_t put(std::string_view bytes) {
    size_t n = board_.send(bytes, 10, true);
    sent_ += n;
    return n;
  }
  Board& board_;
  Korvalin& korvalin_;
  size_t sent_ = 0;
};

// What is under `dir` (paths relative to it, directories with a "/" at the end).
std::set<std::string> treeOf(const std::string& dir) {
  std::set<std::string> paths;
  std::error_code ignored;
  for (auto it = std::filesystem::recursive_directory_iterator(dir, ignored);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
    std::string path = std::filesystem::relative(it->path(), dir, ignored).string();
    paths.insert(it->is_directory(ignored) ? path + "/" : path);
  }
  return paths;
}

// A name as the report shows it: control characters as \xNN, a long one cut.
std::string shown(std::string_view name) {
  std::string out;
  for (unsigned char c : name.substr(0, 24)) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "\\x%02x", c);
    out += c < 32 || c >= 127 ? std::string(hex) : std::string(1, static_cast<char>(c));
  }
  if (name.size() > 24) out += "...(" + std::to_string(name.size()) + " bytes)";
  return out.empty() ? "(empty)" : out;
}

// The file being received, in the terminal's receiving directory inside DL; its size, or -1.
long receivingSize(const std::string& dir, const std::string& name) {
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(dir + "/DL", ignored)) {
    if (entry.path().filename().string().rfind(".korv-receiving-", 0) != 0) continue;
    std::filesystem::path file = entry.path() / name;
    if (std::filesystem::exists(file, ignored)) return static_cast<long>(std::filesystem::file_size(file, ignored));
  }
  return -1;
}

// Starts a download of a 1 MB file and sends its first 64 KB; true once the receiving program
// has written at least 16 KB of it, so that what the case does next happens in the middle.
bool halfwayThrough(ZmodemBoard& z, Korvalin& k, Outcome& o, const std::string& name) {
  std::string text;
  while (text.size() < (64 << 10)) text += "line " + std::to_string(text.size()) + " of a file that never ends\r\n";
  text.resize(64 << 10);
  if (!z.start()) return o.note = "the receiver did not start", false;
  std::optional<zmodem::Header> answer = z.offer(name, 1 << 20);
  if (!answer || answer->type != zmodem::kRPos) return o.note = "the receiver did not take the file", false;
  z.data(0, text);
  if (!waitFor([&] { return receivingSize(k.dir(), name) >= (16 << 10); }, 10))
    return o.note = "the receiver wrote nothing", false;
  return true;
}

// After a transfer that ended in the middle: what the download directory got of the file.
std::string partialNote(Korvalin& k, const std::string& name, Outcome& o) {
  std::string dl = k.dir() + "/DL/";
  bool settled = waitFor([&] { return std::filesystem::exists(dl + name + ".partial"); }, 5);
  std::error_code ignored;
  bool whole = std::filesystem::exists(dl + name, ignored);
  if (!settled || whole) o.ok = false;
  if (whole) return "A PART OF THE FILE WAS STORED AS " + name;
  if (!settled) return "THE PART RECEIVED WAS NOT KEPT AS " + name + ".partial";
  return "the part received (" + std::to_string(std::filesystem::file_size(dl + name + ".partial", ignored) / 1024) +
         " KB) kept as " + name + ".partial, no " + name;
}

std::vector<Case> cases() {
  return {
      {"cursor-position queries, board never reads", Line::kRaw, false,
       [](Board& b, Korvalin&, bool shortRun) {
         size_t n = shortRun ? 100'000 : 1'000'000;
         Outcome o;
         o.sent = b.send(repeat("\x1b[6n", n), shortRun ? 5 : 30, false);
         o.note = std::to_string(o.sent / 4) + " of " + std::to_string(n) + " queries taken";
         return o;
       }},
      {"parameters of 10^4 digits", Line::kRaw, true,
       [](Board& b, Korvalin&, bool shortRun) {
         std::string digits(10'000, '9');
         std::string one = "\x1b[" + digits + ";" + digits + "H" + "\x1b[" + digits + "m" + "\x1b[" +
                           std::string(10'000, ';') + "m" + "\x1b[" + digits + "C" + "\x1b[" + digits + "X";
         Outcome o;
         o.sent = b.send(repeat(one, shortRun ? 20 : 200), 60, true);
         return o;
       }},
      {"Avatar repeat counts at their maximum", Line::kRaw, true,
       [](Board& b, Korvalin&, bool shortRun) {
         // ^Y c 255 repeats a character 255 times; ^V ^Y n pattern 255 repeats a pattern.
         std::string one = std::string("\x19X\xff", 3) + std::string("\x16\x19\x7f", 3) + std::string(127, 'p') +
                           "\xff" + std::string("\x16\x0a\xff\x01\x01\x19\x50", 7);
         Outcome o;
         o.sent = b.send(repeat(one, shortRun ? 2'000 : 20'000), 60, true);
         return o;
       }},
      {"telnet option flood", Line::kTelnet, true,
       [](Board& b, Korvalin&, bool shortRun) {
         std::string one;
         for (int verb : {0xfb, 0xfc, 0xfd, 0xfe})
           for (int option = 0; option < 256; ++option) one += {kIac, static_cast<char>(verb), static_cast<char>(option)};
         Outcome o;
         o.sent = b.send(repeat(one, shortRun ? 50 : 500), 60, true);
         o.note = "board read " + std::to_string(b.received()) + " bytes of answers";
         return o;
       }},
      {"telnet subnegotiation flood", Line::kTelnet, true,
       [](Board& b, Korvalin&, bool shortRun) {
         // One endless subnegotiation of a megabyte, then many small ones, IAC inside them doubled.
         std::string one = std::string{kIac, kSb, '\x18'} + std::string(1 << 20, 'x') + std::string{kIac, kSe};
         one += repeat(std::string{kIac, kSb, '\x1f', '\0', 'P', kIac, kIac, '\0', '\x18', kIac, kSe}, 100'000);
         one += repeat(std::string{kIac, kSb, '\x18', '\x01', kIac, kSe}, 100'000);
         Outcome o;
         o.sent = b.send(repeat(one, shortRun ? 1 : 10), 60, true);
         return o;
       }},
      {"100 MB without a line end", Line::kRaw, true,
       [](Board& b, Korvalin&, bool shortRun) {
         std::string block(1 << 20, 'A');
         size_t blocks = shortRun ? 10 : 100;
         Outcome o;
         Clock::time_point start = Clock::now();
         for (size_t i = 0; i < blocks; ++i) o.sent += b.send(block, 60, true);
         char rate[64];
         std::snprintf(rate, sizeof rate, "%.1f MB/s", o.sent / 1e6 / secondsSince(start));
         o.note = rate;
         return o;
       }},
      {"every byte value in every interpreter state", Line::kRaw, true,
       [](Board& b, Korvalin&, bool) {
         const char* prefixes[] = {"",      "\x1b",     "\x1b[",    "\x1b[1;", "\x1b[?",   "\x1b[=",   "\x1b[M",
                                   "\x1b[MF", "\x19",   "\x19" "A", "\x16",    "\x16\x01", "\x16\x19", "\x16\x19\x02",
                                   "\x16\x08", "\x16\x0a", "[",     "[f",      "[fc",      "\x18",     "\x18" "B"};
         std::string all;
         for (const char* p : prefixes)
           for (int c = 0; c < 256; ++c) {
             all += p;
             all += static_cast<char>(c);
             all += "\x18\x1b[0m\r\n";  // a plain state again (CAN ends what an escape had begun)
           }
         Outcome o;
         o.sent = b.send(all, 60, true);
         return o;
       }},
      {"remote closes inside an escape sequence", Line::kRaw, true,
       [](Board& b, Korvalin& k, bool) {
         size_t sent = b.send("Welcome\r\n\x1b[12;4", 5, true);
         b.close();
         Outcome o = carrierLoss(k);
         o.sent = sent;
         return o;
       }},
      {"remote closes inside a telnet subnegotiation", Line::kTelnet, true,
       [](Board& b, Korvalin& k, bool) {
         size_t sent = b.send(std::string("Welcome\r\n") + std::string{kIac, kSb, '\x18', '\x01', 'A'}, 5, true);
         b.close();
         Outcome o = carrierLoss(k);
         o.sent = sent;
         return o;
       }},      {"a transfer program killed mid-transfer", Line::kRaw, true,
       [](Board& b, Korvalin& k, bool) {
         Outcome o;
         o.keyWhile = false;
         ZmodemBoard z(b, k);
         if (!halfwayThrough(z, k, o, "PART.TXT")) return o.ok = false, o;
         pid_t receiver = childOf(k.pid());
         if (receiver <= 0) return o.ok = false, o.note = "NO TRANSFER PROGRAM TO KILL", o;
         long got = receivingSize(k.dir(), "PART.TXT");
         ::kill(receiver, SIGKILL);
         o.sent = z.sent();
         o.note = "receiver killed at " + std::to_string(got / 1024) + " KB; " + partialNote(k, "PART.TXT", o);
         // The board gives up on its side; the call goes on with text.
         o.sent += b.send("\x18\x18\x18\x18\x18\x18\x18\x18\b\b\b\b\b\b\b\b\b\b\r\nStill here after the kill\r\n", 5, true);
         return o;
       },
       true},
      {"the remote closes during a Zmodem transfer", Line::kRaw, true,
       [](Board& b, Korvalin& k, bool) {
         Outcome o;
         ZmodemBoard z(b, k);
         if (!halfwayThrough(z, k, o, "CUT.TXT")) return o.ok = false, o;
         o.sent = z.sent();
         b.close();
         Clock::time_point closed = Clock::now();
         // Without the carrier the receiver would wait out its time-outs for minutes.
         bool ended = waitFor([&] { return childOf(k.pid()) <= 0; }, 10);
         char when[96];
         std::snprintf(when, sizeof when, "the transfer program ended %.1f s after the close; ", secondsSince(closed));
         Outcome loss = carrierLoss(k);
         o.keyCheck = false;
         o.ok = loss.ok && ended;
         o.note = (ended ? std::string(when) : "THE TRANSFER PROGRAM WENT ON; ") + loss.note + "; " +
                  partialNote(k, "CUT.TXT", o);
         return o;
       },
       true},
      {"Zmodem headers with hostile file names", Line::kRaw, true,
       [](Board& b, Korvalin& k, bool) {
         Outcome o;
         o.keyWhile = false;
         std::set<std::string> before = treeOf(k.dir());
         const std::string names[] = {"../../x",          k.dir() + "/abs", "EVIL\x1b[2J\x1b[31m\x07\x01.TXT",
                                      std::string(2000, 'N'), "CON",           "",
                                      "SAFE.TXT"};
         ZmodemBoard z(b, k);
         std::string answers;
         for (const std::string& name : names) {
           z.pause();
           std::string answer = "no session";
           if (z.start()) {
             std::optional<zmodem::Header> h = z.offer(name, 6);
             answer = !h ? "no answer" : h->type == zmodem::kRPos ? "taken" : h->type == zmodem::kSkip ? "skipped" :
                      h->type == zmodem::kCan ? "cancelled" : "frame " + std::to_string(h->type);
             if (h && h->type == zmodem::kRPos && !z.wholeFile("hello\n")) answer += ", no ZRINIT after it";
             if (h && h->type != zmodem::kCan && !z.finish()) answer += ", no ZFIN";
           }
           answers += (answers.empty() ? "" : ", ") + shown(name) + " " + answer;
         }
         z.pause();
         std::string made;
         for (const std::string& path : treeOf(k.dir()))
           if (!before.count(path) && path != "screen.txt") made += (made.empty() ? "" : ", ") + shown(path);
         // Only the plain names may have arrived, and only inside DL.
         std::set<std::string> allowed{"DL/CON", "DL/SAFE.TXT"};
         bool outside = false;
         for (const std::string& path : treeOf(k.dir()))
           if (!before.count(path) && path != "screen.txt" && !allowed.count(path)) outside = true;
         if (outside || !std::filesystem::exists(k.dir() + "/DL/SAFE.TXT")) o.ok = false;
         o.sent = z.sent();
         o.note = "the receiver: " + answers + "; new files: " + (made.empty() ? "none" : made) +
                  (outside ? "; A FILE OUTSIDE THE RULES" : "");
         return o;
       },
       true},
  };
}

}  // namespace

// The soak: korvalin in a real terminal (tmux, so that Alt-F10 can switch capture on) calls a
// board that sends coloured ANSI text at up to 10 MB/s for `seconds`. Its memory is sampled each
// minute; at the end the capture file must equal what was sent less the escape sequences.
std::string shell(const std::string& command) {
  std::string out;
  if (FILE* p = ::popen(command.c_str(), "r")) {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, p)) out += buffer;
    ::pclose(p);
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

bool waitFor(const std::function<bool()>& condition, double seconds) {
  Clock::time_point start = Clock::now();
  while (secondsSince(start) < seconds) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return condition();
}

int soak(const std::string& program, double seconds) {
  char dirName[] = "/tmp/korvsoak-XXXXXX";
  if (!::mkdtemp(dirName)) return 2;
  std::string dir = dirName;
  Board board(false);
  writeFiles(dir, "tcp:127.0.0.1:" + std::to_string(board.port()));
  std::string tmux = "tmux -L korvsoak-" + std::to_string(::getpid()) + " -f /dev/null";
  shell(tmux + " new-session -d -x 80 -y 25 -s soak 'cd " + dir + " && KORV_MACHINE_CONFIG=" + dir +
        "/korvmach.cfg HOME=" + dir + " XDG_CONFIG_HOME=" + dir + " exec " + program + "'");
  pid_t pid = static_cast<pid_t>(std::atol(shell(tmux + " display -p -t soak '#{pane_pid}'").c_str()));
  auto log = [&] { return readFile(dir + "/KORV.LOG"); };
  auto fail = [&](const char* why) {
    std::printf("soak FAILED: %s\n", why);
    shell(tmux + " kill-server 2>/dev/null");
    std::fprintf(stderr, "kept %s\n", dir.c_str());
    return 1;
  };
  if (pid <= 0 || !board.accept(15)) return fail("korvalin did not call");
  if (!waitFor([&] { return log().find("Carrier detected") != std::string::npos; }, 10)) return fail("no carrier");
  shell(tmux + " send-keys -t soak M-F10");
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  shell(tmux + " send-keys -t soak SOAK.CAP Enter");
  if (!waitFor([&] { return log().find("Capture to SOAK.CAP") != std::string::npos; }, 5)) return fail("capture did not start");

  // The text: numbered lines of words in changing colours; no "[" (a colour code) and no
  // control character but the line end, so the capture is the text less its escapes. The capture
  // is compared as it grows: `expected` holds only what the capture file has not reached yet, so
  // the soak's own memory stays small however long it runs.
  std::string expected;
  uint64_t sent = 0, seed = 25;
  auto nextLine = [&](std::string& wire) {
    static const char* const colours[] = {"\x1b[0;31m", "\x1b[1;32m", "\x1b[0;33;44m", "\x1b[1;36m", "\x1b[0m", "\x1b[5;35m"};
    std::string text = std::to_string(sent) + ":";
    wire += text;
    expected += text;
    for (int w = 0; w < 8; ++w) {
      seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
      wire += colours[(seed >> 33) % 6];
      std::string word(1 + (seed >> 40) % 7, static_cast<char>('a' + (seed >> 50) % 26));
      word = " " + word;
      wire += word;
      expected += word;
    }
    wire += "\r\n";
    expected += "\r\n";
  };
  uint64_t compared = 0;  // bytes of the capture file found equal so far
  bool differs = false;
  std::ifstream capture;
  std::vector<char> chunk(1 << 20);
  // Reads what the capture file gained since the last call and compares it with the front of
  // `expected`; false once they differ (or the file has more than was sent).
  auto compareCapture = [&] {
    if (differs) return false;
    if (!capture.is_open()) {
      capture.open(dir + "/SOAK.CAP", std::ios::binary);
      if (!capture.is_open()) return true;  // not created yet
    }
    capture.clear();
    capture.seekg(static_cast<std::streamoff>(compared));
    size_t used = 0;  // bytes of `expected` matched in this call
    while (true) {
      capture.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
      size_t got = static_cast<size_t>(capture.gcount());
      if (got == 0) break;
      size_t n = std::min(got, expected.size() - used);
      if (n < got || std::memcmp(chunk.data(), expected.data() + used, n) != 0) {
        size_t same = 0;
        while (same < n && chunk[same] == expected[used + same]) ++same;
        std::printf("capture differs from the text sent less its escapes at byte %llu\n",
                    static_cast<unsigned long long>(compared + same));
        differs = true;
        return false;
      }
      used += n;
      compared += n;
    }
    expected.erase(0, used);
    return true;
  };
  std::printf("%8s %12s %12s %14s\n", "minute", "sent (MB)", "RSS (KB)", "compared (MB)");
  long firstRss = rssKb(pid), peakRss = firstRss;
  std::printf("%8d %12.1f %12ld %14.1f\n", 0, 0.0, firstRss, 0.0);
  Clock::time_point start = Clock::now(), nextSample = start + std::chrono::minutes(1), nextCompare = start;
  constexpr double kBytesPerSecond = 10e6;
  std::string wire;
  while (secondsSince(start) < seconds) {
    // Paced: no more than 10 MB for each second gone.
    while (static_cast<double>(sent) > kBytesPerSecond * secondsSince(start)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    wire.clear();
    while (wire.size() < 64 * 1024) nextLine(wire);
    size_t taken = board.send(wire, 60, true);
    sent += taken;
    if (taken != wire.size()) return fail("the terminal stopped taking the text");
    peakRss = std::max(peakRss, rssKb(pid));
    if (Clock::now() >= nextCompare) {
      if (!compareCapture()) return fail("the capture file is not the text sent");
      nextCompare += std::chrono::seconds(2);
    }
    if (Clock::now() >= nextSample) {
      std::printf("%8.0f %12.1f %12ld %14.1f\n", secondsSince(start) / 60, sent / 1e6, rssKb(pid), compared / 1e6);
      std::fflush(stdout);
      nextSample += std::chrono::minutes(1);
    }
  }
  double sendingSeconds = secondsSince(start);
  int probes = board.synchronise(120);
  if (probes == 0) return fail("the terminal did not catch up");
  double allShownSeconds = secondsSince(start);
  for (int i = 0; i < probes; ++i) expected += "\r\n";  // what the probes leave in the capture
  shell(tmux + " send-keys -t soak M-F10");
  if (!waitFor([&] { return log().find("Capture closed") != std::string::npos; }, 10)) return fail("capture did not close");
  bool same = compareCapture() && expected.empty();
  long lastRss = rssKb(pid);
  ::kill(pid, SIGTERM);
  waitFor([&] { return ::kill(pid, 0) != 0; }, 5);
  shell(tmux + " kill-server 2>/dev/null");
  std::printf("sent %.1f MB in %.0f s (%.1f MB/s), all shown after %.0f s; RSS %ld KB at the start, %ld KB at the end, "
              "%ld KB at most\n",
              sent / 1e6, sendingSeconds, sent / 1e6 / sendingSeconds, allShownSeconds, firstRss, lastRss, peakRss);
  if (same) {
    std::printf("capture: %llu bytes, equal to the text sent less its escapes\n", static_cast<unsigned long long>(compared));
  } else {
    if (!differs) std::printf("capture: %llu bytes equal, then %zu bytes missing\n", static_cast<unsigned long long>(compared), expected.size());
    std::fprintf(stderr, "kept %s\n", dir.c_str());
    return 1;
  }
  std::filesystem::remove_all(dir);
  return 0;
}

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: korvabuse KORVALIN [--short|--full] [WORD]\n");
    return 2;
  }
  std::string program = std::filesystem::absolute(argv[1]).string();
  if (argc > 3 && std::string(argv[2]) == "--soak") return soak(program, std::atof(argv[3]));
  bool shortRun = argc > 2 && std::string(argv[2]) == "--short";
  std::string only = argc > 3 ? argv[3] : "";
  std::printf("%-46s %12s %8s %10s %9s %9s %5s  %s\n", "case", "bytes", "seconds", "RSS+ (KB)", "key while",
              "key after", "exit", "held");
  int failures = 0;
  for (const Case& c : cases()) {
    if (std::string(c.name).find(only) == std::string::npos) continue;
    char dirName[] = "/tmp/korvabuse-XXXXXX";
    if (!::mkdtemp(dirName)) return 2;
    std::string dir = dirName;
    Outcome o;
    long growth = 0;
    double keyMs = -1, duringMs = -1, seconds = 0;
    bool synced = false;
    size_t backlog = 0;  // what the board read when it read again (answers still queued)
    size_t reports = 0;  // cursor-position reports, less the probes'  
    int exitCode = -1;
    bool ok = true;
    std::string held;
    {
      Board board(!c.boardReads);
      std::string com1 = c.line == Line::kRaw ? "tcp:127.0.0.1:" + std::to_string(board.port()) : "modem";
      Korvalin k(program, dir, com1, c.autoDownload);
      if (c.line == Line::kTelnet) k.type("ATDT127.0.0.1:" + std::to_string(board.port()) + "\r");
      if (!board.accept(15)) {
        held = "korvalin did not call";
        ok = false;
      } else {
        // The call is up once the terminal has logged its carrier (a call shorter than the
        // carrier watch's look is never seen by it); meanwhile the telnet negotiation settles.
        Clock::time_point called = Clock::now();
        while (secondsSince(called) < 10 && k.log().find("Carrier detected") == std::string::npos) board.send("", 0.05, true);
        board.send("", 0.3, true);
        long base = k.rssNowKb();
        k.resetPeak();
        Clock::time_point start = Clock::now();
        // A key typed a second into the case, while the board is still sending: it must reach
        // the board (when the board reads) within a second all the same.
        std::atomic<bool> done{false};
        std::optional<Clock::time_point> typedDuring;
        std::thread typist([&] {
          for (int i = 0; i < 100 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
          if (done) return;
          typedDuring = Clock::now();
          k.type("~");
        });
        o = c.run(board, k, shortRun);
        if (o.keyCheck && k.alive()) {
          size_t before = board.received();
          int probes = board.synchronise(shortRun ? 60 : 600);
          synced = probes > 0;
          reports = board.reports() - static_cast<size_t>(probes);
          backlog = board.received() - before;
        }
        seconds = secondsSince(start);
        done = true;
        typist.join();
        bool duringLate = false;
        if (typedDuring && c.boardReads && o.keyCheck && !o.keyWhile) {
          // Typed while the transfer had the line: it goes to the board once the terminal has it back.
          if (!board.markerSeen()) board.readUntil("~", 10);
          char when[96];
          if (board.markerSeen())
            std::snprintf(when, sizeof when, "the key typed a second in reached the board %.1f s later",
                          std::chrono::duration<double>(*board.markerSeen() - *typedDuring).count());
          o.note += (o.note.empty() ? "" : "; ") + std::string(board.markerSeen() ? when : "THE KEY TYPED DURING IT WAS LOST");
          if (!board.markerSeen()) o.ok = false;
        } else if (typedDuring && c.boardReads && o.keyCheck) {
          // Still in flight when the case's sending ended: the board reads on until it comes.
          if (!board.markerSeen()) board.readUntil("~", 1);
          duringLate = !board.markerSeen() || std::chrono::duration<double>(*board.markerSeen() - *typedDuring).count() >= 1;
          duringMs = board.markerSeen() ? std::chrono::duration<double>(*board.markerSeen() - *typedDuring).count() * 1000 : -1;
          if (duringLate) o.ok = false, o.note += (o.note.empty() ? "" : "; ") + std::string("KEY LATE WHILE SENDING");
        }
        board.forgetMarker();
        if (o.keyCheck && k.alive()) {
          Clock::time_point typed = Clock::now();
          k.type("~");
          if (board.readUntil("~", 10) || board.markerSeen()) keyMs = secondsSince(typed) * 1000;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        growth = k.peakKb() - base;
        bool alive = k.alive();
        exitCode = k.terminate();
        bool normalExit = exitCode == 128 + SIGTERM && k.log().find("Korvalin Plus exited.") != std::string::npos;
        bool keyOk = keyMs >= 0 && keyMs < 1000;
        ok = o.ok && alive && normalExit && growth < kRssBoundKb && (!o.keyCheck || (synced && keyOk));
        held = std::string(alive ? "running" : "ENDED") + ", " + (growth < kRssBoundKb ? "memory bound" : "MEMORY GREW") +
               (o.keyCheck ? (synced ? ", all shown" : ", NOT ALL SHOWN") : "") +
               (o.keyCheck ? (keyOk ? ", key answered" : ", KEY LATE") : "") +
               (normalExit ? ", normal exit" : ", BAD EXIT") + (o.note.empty() ? "" : "; " + o.note) +
               (backlog > 64 ? "; " + std::to_string(backlog / 1024) + " KB of answers waiting" : "") +
               (reports > 0 && c.line == Line::kRaw ? "; " + std::to_string(reports) + " cursor reports" : "");
      }
    }
    if (std::getenv("KORVABUSE_KEEP") && !ok) std::fprintf(stderr, "kept %s\n", dir.c_str());
    else std::filesystem::remove_all(dir);
    if (!ok) ++failures;
    std::printf("%-46s %12zu %8.1f %10ld %9.0f %9.0f %5d  %s%s\n", c.name, o.sent, seconds, growth, duringMs, keyMs, exitCode,
                ok ? "" : "FAIL: ", held.c_str());
    std::fflush(stdout);
  }
  return failures == 0 ? 0 : 1;
}
