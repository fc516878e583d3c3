// The transfer runs on the sim machine (programs played by callbacks), the ASCII upload's sending,
// the Kermit name guard's packets and the progress lines.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/sim/sim_machine.h"
#include "transfer/ascii_upload.h"
#include "transfer/kermit_name_guard.h"
#include "transfer/transfer_run.h"

namespace korv {
namespace {

// The line is null and the progress callback empty, so receive builds no Kermit guard in these
// runs and hands the program no line.
TransferLink link(SimMachine& machine) { return TransferLink{machine, nullptr, {}}; }

TEST(TransferRun, DownloadsNameTheReceivingDirectoryAndStartFailuresAreReported) {
  TempDir dir;
  SimMachine machine(dir.path());
  std::string seen;
  // The program stores what it receives in the directory its text names.
  machine.onProgram("DSZ.COM", [&](const std::string& commandLine, SimMachine& m) {
    seen = commandLine;
    // Skips the four characters of " rz ": in "port 2 rz .korv-..." the match is at 6, so the
    // directory starts at 10.
    std::string directory = commandLine.substr(commandLine.find(" rz ") + 4);
    std::string host = m.files().resolve(directory);
    // An empty file is enough to count as an arrival, and the exit code 0 below keeps the run from
    // being settled as a failed one.
    FILE* f = fopen((host + "/GOT.ZIP").c_str(), "wb");
    if (f) fclose(f);
    return 0;
  });
  TransferValues values;
  values.port = 2;
  // The download directory is left empty, so the target is the machine's current directory and the
  // receiving directory's name stands in the text without a path before it.
  TransferOutcome got = runProtocol(1, TransferDirection::Download, values, link(machine));
  EXPECT_EQ(got.result.dosError, 0);
  // rfind with position 0 is a prefix test. The menu's text has no leading blank, unlike the
  // automatic starts further down.
  EXPECT_EQ(seen.rfind("port 2 rz .korv-receiving-", 0), 0u) << seen;
  EXPECT_EQ(seen.back(), '\\');
  // ASSERT rather than EXPECT, because the next line indexes the first arrival.
  ASSERT_EQ(got.arrivals.size(), 1u);
  EXPECT_EQ(got.arrivals[0].storedAs, "GOT.ZIP");
  EXPECT_TRUE(dir.exists("GOT.ZIP"));

  // The DOS-only programs have no counterpart: the start fails as for a missing program.
  got = runProtocol(3, TransferDirection::Download, values, link(machine));
  EXPECT_EQ(got.result.dosError, 2);
  EXPECT_EQ(startFailure(got.result.dosError), StartFailure::ErrorReportAndMissingFile);
  EXPECT_EQ(startFailure(5), StartFailure::ErrorReport);
  EXPECT_EQ(startFailure(0), StartFailure::None);
  // 19 lies just past the range 1 to 18 that gets an error report.
  EXPECT_EQ(startFailure(19), StartFailure::None);
  // A download directory that is not there: nothing starts.
  values.downloadDir = "NOSUCH\\";
  // The 3 comes from receive itself, which returns it when the receiving area cannot be opened,
  // before any program call.
  EXPECT_EQ(runAutoDownload(1, values.downloadDir, link(machine)).result.dosError, 3);
  // ASCII and the list start nothing.
  size_t calls = machine.programCalls().size();
  runProtocol(2, TransferDirection::Upload, values, link(machine));
  runProtocol(19, TransferDirection::Upload, values, link(machine));
  EXPECT_EQ(machine.programCalls().size(), calls);
  // Uploads and the automatic upload start the program with the texts as they are.
  runDszUpload(3, "C:\\UP\\FILE.ZIP", link(machine));
  EXPECT_EQ(machine.programCalls().back().commandLine, " port 3 sz C:\\UP\\FILE.ZIP");
  // The directory has to exist: otherwise the run ends with error 3 and the last recorded call
  // would still be the upload above.
  std::filesystem::create_directory(dir.file("dl"));
  runAutoDownload(1, "dl\\", link(machine));
  EXPECT_EQ(machine.programCalls().back().commandLine.rfind(" port 1 rz dl\\.korv-receiving-", 0), 0u);
}

// Records what is sent and triggers its events by the number of bytes recorded so far. With keyAt
// 5 a key is waiting once five bytes are out; with failAt 4097 the next byte after 4097 is refused
// and not recorded. SIZE_MAX is never reached, so it switches an event off.
class ScriptedUploadLine : public AsciiUploadLine {
 public:
  bool sendChar(uint8_t byte) override {
    if (sent.size() == failAt) return false;
    sent.push_back(static_cast<char>(byte));
    return true;
  }
  bool keyWaiting() override { return sent.size() >= keyAt; }
  std::string sent;
  size_t keyAt = SIZE_MAX, failAt = SIZE_MAX;
};

TEST(AsciiUpload, SendsTheBytesAsStoredUntilAKeyOrTheEnd) {
  TempDir dir;
  std::string data = "line one\r\nline two\n\x1a\x00\xff end";
  // The long tail puts the failure point of 4097 bytes well inside the file.
  data += std::string(10000, 'x');
  dir.write("UP.TXT", data);
  dir.write("EMPTY.TXT", "");
  // The wanted result reads opened, sent, stoppedByKey, lineFailed. A key at 0 stops the upload
  // before its first byte, and that still counts as opened.
  struct Case {
    const char* file;
    size_t keyAt, failAt;
    AsciiUploadResult want;
  } cases[] = {
      {"UP.TXT", SIZE_MAX, SIZE_MAX, {true, data.size(), false, false}},
      {"UP.TXT", 5, SIZE_MAX, {true, 5, true, false}},
      {"UP.TXT", 0, SIZE_MAX, {true, 0, true, false}},
      {"UP.TXT", SIZE_MAX, 4097, {true, 4097, false, true}},
      {"EMPTY.TXT", SIZE_MAX, SIZE_MAX, {true, 0, false, false}},
      {"MISSING.TXT", SIZE_MAX, SIZE_MAX, {false, 0, false, false}},
  };
  for (const Case& c : cases) {
    ScriptedUploadLine line;
    line.keyAt = c.keyAt;
    line.failAt = c.failAt;
    bool logged = false;
    // The callback sets the flag only if nothing has been sent yet, so the check below proves both
    // that it ran and that it ran before the first byte. For the missing file it must not run.
    AsciiUploadResult got = sendFileAsStored(dir.file(c.file), line, [&] { logged = line.sent.empty(); });
    EXPECT_EQ(logged, c.want.opened) << c.file;
    EXPECT_EQ(got.opened, c.want.opened) << c.file;
    EXPECT_EQ(got.sent, c.want.sent) << c.file << " " << c.keyAt;
    EXPECT_EQ(got.stoppedByKey, c.want.stoppedByKey) << c.file;
    EXPECT_EQ(got.lineFailed, c.want.lineFailed) << c.file;
    EXPECT_EQ(line.sent, data.substr(0, std::min<size_t>(got.sent, data.size())).substr(0, line.sent.size()));
  }
}

// A Kermit packet as a sender makes it, with check type 1, 2 or 3.
std::string packet(char type, std::string_view data, int check, char seq = ' ') {
  // The cast keeps bytes above 127 from being added as negative numbers where char is signed.
  auto sum = [](std::string_view s) {
    unsigned t = 0;
    for (char c : s) t += static_cast<unsigned char>(c);
    return t;
  };
  std::string body;
  // The length counts what follows it: sequence, type, data and check. For "x.zip" with check type
  // 1 that is 2 + 5 + 1 = 8, sent as character 40, "(".
  body += static_cast<char>(32 + 2 + data.size() + static_cast<size_t>(check));
  body += seq;
  body += type;
  body += data;
  std::string tail;
  if (check == 1) {
    unsigned s = sum(body);
    // Folds the sum's bits 6 and 7 into the low six: a sum of 192 gives 192 + 3 = 195, its low six
    // bits are 3, and character 35 goes out.
    tail += static_cast<char>(32 + ((s + ((s & 0300) >> 6)) & 077));
  } else if (check == 2) {
    unsigned s = sum(body) & 07777;
    tail += static_cast<char>(32 + ((s >> 6) & 077));
    tail += static_cast<char>(32 + (s & 077));
  } else {
    unsigned crc = 0;
    // The CRC takes a byte's low four bits first, then its high four; swapping the two steps gives
    // a different check.
    for (char ch : body) {
      unsigned c = static_cast<unsigned char>(ch);
      unsigned q = (crc ^ c) & 017;
      crc = (crc >> 4) ^ (q * 010201);
      q = (crc ^ (c >> 4)) & 017;
      crc = (crc >> 4) ^ (q * 010201);
    }
    // Sixteen bits go out as 4, 6 and 6, with 32 added to make each a printable character.
    tail += static_cast<char>(32 + ((crc >> 12) & 017));
    tail += static_cast<char>(32 + ((crc >> 6) & 077));
    tail += static_cast<char>(32 + (crc & 077));
  }
  return "\x01" + body + tail + "\r";
}

TEST(KermitNameGuard, FileNamesArePlainInEveryCheckTypeAndOtherPacketsPassUnchanged) {
  class Null : public ChildLine {
    void fromChild(const uint8_t*, size_t) override {}
    size_t toChild(uint8_t*, size_t) override { return 0; }
  } null;
  for (int check : {1, 2, 3}) {
    KermitNameGuard guard(null);
    std::string data = packet('D', "some#Mdata", check);
    // The S packet keeps check type 1 whatever the loop's type is, since Kermit negotiates the
    // type in that exchange.
    std::string stream = "noise" + packet('S', "~* @-#Y3~", 1) + packet('F', "../../etc/passwd", check) + data +
                         packet('F', "\\tmp\\x.zip", check) + packet('F', "C:\\DL\\GOOD.ZIP", check, '!');
    // The expected packets are built anew, so a shortened name must also bring a new length and
    // check. The "!" shows that the sequence character survives.
    std::string want = "noise" + packet('S', "~* @-#Y3~", 1) + packet('F', "passwd", check) + data +
                       packet('F', "x.zip", check) + packet('F', "GOOD.ZIP", check, '!');
    std::string got;
    // Pieces of three bytes split the packets in the middle, so the guard has to carry an
    // unfinished packet from one call to the next.
    for (size_t i = 0; i < stream.size(); i += 3) got += guard.filter(stream.substr(i, 3));  // split anywhere
    EXPECT_EQ(got, want) << check;
    // A packet whose check does not verify goes on as it is (the receiver drops it).
    std::string bad = packet('F', "../x", check);
    // The last byte is the carriage return, so this changes one bit of the last check character.
    // The name would be rewritten if the check held.
    bad[bad.size() - 2] ^= 1;
    EXPECT_EQ(guard.filter(bad), bad);
  }
  // A name with nothing left after cleaning, such as ".." or "dir/", becomes KERMIT.RCV.
  for (const auto& [in, out] : std::vector<std::pair<std::string, std::string>>{
           {"..", "KERMIT.RCV"}, {".profile", "profile"}, {"a b;c", "abc"}, {"dir/", "KERMIT.RCV"}}) {
    EXPECT_EQ(plainKermitName(in), out) << in;
  }
}

TEST(ProgressLines, CarriageReturnsAndLineFeedsEndLines) {
  std::vector<std::string> lines;
  auto emit = [&](std::string_view line) { lines.emplace_back(line); };
  ProgressLines progress;
  progress.feed("rz waiting\r\nBytes received:    1024/ 65536\rBytes rec", emit);
  // Completes the line begun in the previous feed. The extra line feeds add no empty lines to the
  // result.
  progress.feed("eived: 65536/65536\r\n\n", emit);
  // An overlong line is emitted at kMaxLine characters; the five left over join the next feed and
  // come out as "xxxxxtail".
  progress.feed(std::string(ProgressLines::kMaxLine + 5, 'x'), emit);
  progress.feed("tail", emit);
  // "tail" has no line end, so finish is what brings it out.
  progress.finish(emit);
  EXPECT_EQ(lines, (std::vector<std::string>{"rz waiting", "Bytes received:    1024/ 65536",
                                             "Bytes received: 65536/65536", std::string(ProgressLines::kMaxLine, 'x'),
                                             "xxxxxtail"}));
}

}  // namespace
}  // namespace korv
