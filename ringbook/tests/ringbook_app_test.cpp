/*
 * Runs the whole directory editor on a simulated machine whose files live in a temporary
 * directory. A test writes the files, queues the keys, runs the program with its arguments, and
 * then checks exit code, screen rows and the bytes on disk. Machine and directory last for the
 * whole test while the helper builds a new program object for each run, so a second run sees the
 * files and the screen the first one left.
 */
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "dialing/directory_format.h"
#include "platform/sim/sim_machine.h"
#include "platform/sim/fixtures.h"
#include "ringbook/ringbook_app.h"
#include "ringbook/tests/foreign_files.h"

namespace korv {
namespace {

using namespace korv::testing;

// Each line gets CR LF, the last one too, so 1500 empty lines make 3000 bytes.
std::string joinLines(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\r\n";
  return out;
}

// A directory with a few boards, as 1500 lines.
std::vector<std::string> sampleLines() {
  std::vector<std::string> lines(1500);
  auto set = [&](int n, std::vector<std::string> fields) {
    for (size_t i = 0; i < 5; ++i) lines[static_cast<size_t>(5 * (n - 1)) + i] = fields[i];
  };
  set(1, {"The Night Owl BBS", "555-1234", "", "0", "0"});
  set(2, {"Dragon's Lair", "555-9876", "DRAGON.SCR", "2", "9600"});
  set(3, {"Pirate Bbs", "555-4444", "", "3", "2400"});
  set(5, {"Fifth Board", "555-5555", "FIVE.SCR", "", "0"});
  set(12, {"Twelve", "555-0012", "TWELVE.SCR", "1", "19200"});
  set(300, {"Last", "555-0300", "", "4", "300"});
  return lines;
}

// Equal files, or where the first difference is (whole 3000-byte files make unreadable failures).
::testing::AssertionResult sameBytes(const std::string& actual, const std::string& expected) {
  if (actual == expected) return ::testing::AssertionSuccess();
  // When one text is the beginning of the other, the loop stops at the shorter length; substr at
  // exactly that position gives an empty string and does not throw.
  size_t at = 0;
  while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
  return ::testing::AssertionFailure() << "sizes " << actual.size() << " and " << expected.size()
                                       << ", first difference at byte " << at << ": \""
                                       << actual.substr(at, 20) << "\" instead of \"" << expected.substr(at, 20) << "\"";
}

// `dir` is declared before `machine` because the machine is built on its path. It is therefore
// also destroyed after the machine.
class RingbookTest : public ::testing::Test {
 protected:
  int run(const std::vector<std::string>& args, std::string_view keys = {}) {
    // The keys are queued before the program starts, as nothing can type while run() is busy. When
    // they are used up the input ends, which several tests use as a way out.
    machine.typeKeys(keys);
    Ringbook ringbook(machine);
    // The guard also delivers the exit code of paths that end the program from inside, such as the
    // missing directory.
    return runGuarded(machine, [&] { return ringbook.run(args); });
  }
  std::string row(int r) {
    std::string text = machine.screen().rowText(r);
    // On a blank row find_last_not_of returns npos, and npos + 1 is 0, so the result is an empty
    // string.
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }
  Directory directory() const {
    // The bytes stay in a named variable for as long as the source reads them.
    std::string bytes = dir.read("DIALING.DIR");
    MemorySource source(bytes);
    return parseDirectory(source);
  }
  void writeSample() { dir.write("DIALING.DIR", joinLines(sampleLines())); }

  TempDir dir;
  SimMachine machine{dir.path()};
};

TEST_F(RingbookTest, StoredNumberChangesOnlyThatLine) {
  writeSample();
  ASSERT_EQ(run({"12", "555-1234"}), 0);
  std::vector<std::string> expected = sampleLines();
  // Entry 12 starts at index 55 and its number is the line after, 5 * 12 - 4 = 56.
  expected[5 * 12 - 4] = "555-1234";
  EXPECT_TRUE(sameBytes(dir.read("DIALING.DIR"), joinLines(expected)));

  // A number holding a blank arrives cut at it, as DOS split the command line.
  ASSERT_EQ(run({"1", "555 9999"}), 0);
  EXPECT_EQ(directory()[0].number, "555");
}

TEST_F(RingbookTest, TooLongANumberOpensTheEditorForThatEntry) {
  writeSample();
  // The number has 16 characters, one too many, so it is dropped and entry 7 opens. X leaves the
  // editor, and the rewritten file equals the old one.
  ASSERT_EQ(run({"7", "1234567890123456"}, "X"), 0);
  // Entry 7 is blank in the sample, so nothing follows the label.
  EXPECT_EQ(row(3), "Name    <A>:");
  EXPECT_EQ(row(16), "Choose One -->");
  EXPECT_TRUE(sameBytes(dir.read("DIALING.DIR"), joinLines(sampleLines())));
}

TEST_F(RingbookTest, FourCharactersOrANonDigitGetTheHelpHint) {
  for (const char* arg : {"1234", "/XYZ", "1a", "/"}) {
    ASSERT_EQ(run({arg}), 0) << arg;
    EXPECT_EQ(row(1), "RINGBOOK /? for help.") << arg;
    // The hint path neither needs nor creates the directory.
    EXPECT_FALSE(dir.exists("DIALING.DIR"));
    // The screen outlives the run; clearing it makes sure the next round reads its own hint.
    machine.screen().clearWindow();
  }
}

TEST_F(RingbookTest, MissingDirectoryIsFatalForTheEditorNumberAndSearch) {
  // Even "0", which names no entry, fails here: the directory is read before the entry number
  // matters.
  const std::vector<std::vector<std::string>> commands = {{}, {"5"}, {"5", "555-1234"}, {"/S"}, {"0"}};
  for (const auto& args : commands) {
    // The queued answer would quit an open editor with code 0, so the 1 shows that the run ended
    // before the question.
    EXPECT_EQ(run(args, "0\r"), 1);
    EXPECT_EQ(row(1), "Fatal Error: DIALING.DIR not found.");
    EXPECT_EQ(row(2), "Run RINGBOOK /F to create.");
    EXPECT_FALSE(dir.exists("DIALING.DIR"));
    machine.screen().clearWindow();
  }
}

TEST_F(RingbookTest, QuittingTheEditorRewritesTheDirectory) {
  writeSample();
  ASSERT_EQ(run({}, "0\r"), 0);
  EXPECT_EQ(row(1), "Number to Edit (1-300) (0 to quit): 0");
  EXPECT_TRUE(sameBytes(dir.read("DIALING.DIR"), joinLines(sampleLines())));

  // The rewrite is real: a file of other line ends comes back as 1500 CR LF lines.
  dir.write("DIALING.DIR", "Only\nTwo lines");
  // 301 lies outside the entries and quits like 0, and this way out saves too.
  ASSERT_EQ(run({}, "301\r"), 0);
  std::string written = dir.read("DIALING.DIR");
  EXPECT_EQ(written.substr(0, 17), "Only\r\nTwo lines\r\n");
  // 1500 line ends of two bytes make 3000; "Only" and "Two lines" add 4 + 9 = 13.
  EXPECT_EQ(written.size(), 3000u + 13);
}

TEST_F(RingbookTest, AnAnswerThatIsNoNumberIsAskedAgain) {
  writeSample();
  // "abc" and the empty answer bring the question back, while " 5 " is accepted with its blanks.
  // Then A takes the new name, X leaves the entry and 0 quits.
  ASSERT_EQ(run({}, "abc\r\r 5 \rANew Name\rX0\r"), 0);
  EXPECT_EQ(directory()[4].name, "New Name");
}

TEST_F(RingbookTest, EntryScreen) {
  writeSample();
  ASSERT_EQ(run({"5"}), 0);  // input ends at the entry screen
  const std::pair<int, const char*> rows[] = {
      {1, "Enter 0 or leave blank for current (baud rate / com port)"},
      {3, "Name    <A>: Fifth Board"},
      {5, "Baud    <B>: Current"},
      {7, "ComPort <C>: Current"},
      {9, "Number  <E>: 555-5555"},
      {11, "Script  <F>: FIVE.SCR"},
      {13, "  Press <D> to Delete this entry."},
      {15, "  Press <X> to quit or edit another."},
      {16, "Choose One -->"},
  };
  // The baud rate "0" and the empty com port of entry 5 both appear as "Current".
  for (auto [r, text] : rows) EXPECT_EQ(row(r), text) << r;
  const Screen& s = machine.screen();
  EXPECT_EQ(s.attrAt(1, 3), 0x1E);   // label: yellow on blue
  // attrAt takes the column first. "Name    <A>: " is 13 characters wide, so the value starts in
  // column 14.
  EXPECT_EQ(s.attrAt(14, 3), 0x1D);  // value: light magenta on blue
  EXPECT_EQ(s.attrAt(1, 16), 0x1F);  // white on blue
  // "Choose One -->" fills 14 columns and the cursor waits right behind it.
  EXPECT_EQ(s.cursorColumn(), 15);
  EXPECT_EQ(s.cursorRow(), 16);
}

TEST_F(RingbookTest, EditingKeys) {
  const DialEntry five{"Fifth Board", "555-5555", "FIVE.SCR", "", "0"};
  struct Case {
    const char* keys;
    DialEntry expected;
  };
  // A field is typed anew from an empty line, so Enter alone clears it. Input stops at the field's
  // width: 115200999 leaves six characters, the long number fifteen. D needs a second D to delete;
  // Q merely cancels, and X cancels and leaves the entry in one stroke. Unknown letters do
  // nothing.
  const Case cases[] = {
      {"B9600\rX", {"Fifth Board", "555-5555", "FIVE.SCR", "", "9600"}},
      {"b115200999\rX", {"Fifth Board", "555-5555", "FIVE.SCR", "", "115200"}},
      {"B\rX", {"Fifth Board", "555-5555", "FIVE.SCR", "", ""}},
      {"c3\rX", {"Fifth Board", "555-5555", "FIVE.SCR", "3", "0"}},
      {"E1-800-555-12345678\rX", {"Fifth Board", "1-800-555-12345", "FIVE.SCR", "", "0"}},
      {"F\rx", {"Fifth Board", "555-5555", "", "", "0"}},
      {"AOther\x08\x08\x08\x08\x08New\rX", {"New", "555-5555", "FIVE.SCR", "", "0"}},
      {"DQX", five},
      {"DDX", {}},
      {"ddX", {}},
      {"DX", five},  // the confirmation key X finishes the entry
      {"zq9X", five},
  };
  for (const Case& c : cases) {
    // Each run saves its changes, so every case needs the sample written again.
    writeSample();
    ASSERT_EQ(run({"5"}, c.keys), 0) << c.keys;
    Directory d = directory();
    EXPECT_EQ(d[4], c.expected) << c.keys;
    // An edit of entry 5 must not move or change other lines; the first entry stands for them.
    EXPECT_EQ(d[0].name, "The Night Owl BBS") << c.keys;
  }
}

TEST_F(RingbookTest, AFunctionKeyIsNoCommandLetter) {
  writeSample();
  // If the scan code were taken for a character, these two keys would read as "DD" and delete the
  // entry.
  machine.typeKey(Key{0, scan::kF10});  // its scan code is the code of "D"
  machine.typeKey(Key{0, scan::kF10});
  ASSERT_EQ(run({"5"}, "X"), 0);
  EXPECT_EQ(directory()[4].name, "Fifth Board");
}

TEST_F(RingbookTest, EmptiedBaudShowsAsCurrent) {
  writeSample();
  // No X follows: the input ends right after the field, and the edit still reaches the file
  // through the save at shutdown.
  ASSERT_EQ(run({"2"}, "B\r"), 0);
  EXPECT_EQ(row(5), "Baud    <B>: Current");
  // The file keeps the empty text and does not turn it into "0", although the screen shows both
  // alike.
  EXPECT_EQ(directory()[1].baud, "");
}

TEST_F(RingbookTest, EditorLoopGoesBackToTheQuestion) {
  writeSample();
  // Two entries are edited in one session: 1 gets a name, 300 a number, and X returns to the
  // question each time until 0 quits. Both edits must be in the one saved file.
  ASSERT_EQ(run({}, "1\rAFirst\rX300\rEAT\rX0\r"), 0);
  Directory d = directory();
  EXPECT_EQ(d[0].name, "First");
  EXPECT_EQ(d[299].number, "AT");
}

TEST_F(RingbookTest, CreateMakesAnEmptyDirectory) {
  ASSERT_EQ(run({"/f"}), 0);
  // The new entries are blank in all five fields, which gives 1500 empty lines.
  EXPECT_TRUE(sameBytes(dir.read("DIALING.DIR"), joinLines(std::vector<std::string>(1500))));
}

TEST_F(RingbookTest, CreateOverAnExistingDirectoryAsksFirst) {
  writeSample();
  // Anything but Y refuses, with exit code 1, and leaves the old file byte for byte as it was.
  ASSERT_EQ(run({"/F"}, "n"), 1);
  EXPECT_EQ(row(1), "DIALING.DIR already exists, it WILL BE ERASED!");
  EXPECT_EQ(row(2), "You should only continue if it is corrupt.");
  EXPECT_EQ(row(4), "Continue (Y/[N])?");
  EXPECT_TRUE(sameBytes(dir.read("DIALING.DIR"), joinLines(sampleLines())));

  // Input that ends unanswered is no "Y" either.
  ASSERT_EQ(run({"/F"}), 1);
  EXPECT_TRUE(sameBytes(dir.read("DIALING.DIR"), joinLines(sampleLines())));

  // A small y is enough, and the new file is 1500 bare CR LF pairs.
  ASSERT_EQ(run({"/F"}, "y"), 0);
  EXPECT_EQ(dir.read("DIALING.DIR").size(), 3000u);
}

TEST_F(RingbookTest, SearchReport) {
  std::vector<std::string> lines = sampleLines();
  // Index 13 is 5 * 2 + 3, so a search that counts lines wrongly would name another entry or
  // field.
  lines[13] = "BBS";  // the fourth line of entry 3, as another editor may have written it
  dir.write("DIALING.DIR", joinLines(lines));
  // The blank after Enter is the key that the end of the report waits for.
  ASSERT_EQ(run({"/S"}, "bbs\r "), 0);
  EXPECT_EQ(row(1), "Program will search all fields, case insensitive.");
  // Underscores show the part of the input field that is still free.
  EXPECT_EQ(row(2), "Text to search for: bbs_________________________");
  EXPECT_EQ(row(3), "Text found at entry 1: Name");
  EXPECT_EQ(row(4), "Text found at entry 3: Name");
  EXPECT_EQ(row(5), "Text found at entry 3: Com Port");
  EXPECT_EQ(row(6), "End of search! Press any key to continue...");
  // Searching only reads, so the file must not be rewritten.
  EXPECT_TRUE(sameBytes(dir.read("DIALING.DIR"), joinLines(lines)));

  ASSERT_EQ(run({"/s"}, "\r"), 0);  // an empty text ends at once
  // The run before left a hit on this row, so an empty row also shows that the screen was cleared.
  EXPECT_EQ(row(3), "");

  // A text that wraps onto row 3 stays readable: the report starts below it.
  ASSERT_EQ(run({"/S"}, std::string(70, 'x') + "\r "), 0);
  EXPECT_EQ(row(3), std::string(10, 'x'));
  EXPECT_EQ(row(4), "End of search! Press any key to continue...");
}

// As the program's main runs it: the object is gone when the machine's end runs the shutdown
// handler (under the address sanitizer a handler left behind reads freed memory).
TEST_F(RingbookTest, TheShutdownHandlerDoesNotOutliveTheProgram) {
  writeSample();
  machine.typeKeys("0\r");
  int code = runGuarded(machine, [&] {
    // The object is created inside the guarded call and is destroyed before that call ends,
    // whereas in run() it outlives the guard.
    auto ringbook = std::make_unique<Ringbook>(machine);
    return ringbook->run({});
  });
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(sameBytes(dir.read("DIALING.DIR"), joinLines(sampleLines())));
}

TEST_F(RingbookTest, HelpText) {
  // Help works without a DIALING.DIR; none is written here.
  ASSERT_EQ(run({"/?"}), 0);
  EXPECT_EQ(row(1), "External Dialing Directory Editor For Korvalin Plus.");
  EXPECT_EQ(row(2), "");
  EXPECT_EQ(row(3), "Syntax: RINGBOOK [Entry] [PhoneNumber]");
  EXPECT_EQ(row(4), "    Or: RINGBOOK [/F/S/Q/T/P/U/B]");
  EXPECT_EQ(row(5), "");
  EXPECT_EQ(row(6), "/S to search, /F to format/create dialing directory");
  EXPECT_EQ(row(13), "            the /U option is useful for BBS lists");
  EXPECT_EQ(row(14), "RINGBOOK /B [File] will convert a telnet/SSH board list (INI style) to");
  EXPECT_EQ(row(15), "            Korvalin Plus and the modem's phone book");
}

// /B: the list into free entries and the phone book in the configuration directory, which is
// made private to the user; the user's own phone-book lines stay.
TEST_F(RingbookTest, BoardListFillsFreeEntriesAndThePhoneBook) {
  writeSample();
  // HOME decides where the phone book goes, .config/korvalin/phonebook below it.
  machine.setEnvironment("HOME", dir.path());
  // Alpha brings its port in the address, Beta gets the ssh default 22, and [Bad] has no address
  // and counts as skipped.
  dir.write("boards.lst", "[Alpha]\r\nAddress=alpha.org:2323\r\n[Beta]\r\nConnectionType=ssh\r\nAddress=beta.org\r\n"
                          "[Bad]\r\nPort=1\r\n");
  ASSERT_EQ(run({"/b", "boards.lst"}), 0);
  EXPECT_EQ(row(1), "Boards found: 2");
  EXPECT_EQ(row(2), "Added: 2");
  EXPECT_EQ(row(4), "Sections that are no usable board, skipped: 1");
  EXPECT_EQ(row(5), "Phone book: " + dir.file(".config/korvalin/phonebook"));
  Directory d = directory();
  // The sample fills entries 1, 2, 3 and 5, so the free ones are 4 and 6, at indexes 3 and 5.
  EXPECT_EQ(d[3], (DialEntry{"Alpha", "700-0001", "", "0", "0"}));
  EXPECT_EQ(d[5], (DialEntry{"Beta", "700-0002", "", "0", "0"}));
  EXPECT_EQ(d[0].name, "The Night Owl BBS");
  std::string book = dir.read(".config/korvalin/phonebook");
  EXPECT_EQ(book, "700-0001 = alpha.org:2323 telnet  # board list: Alpha\n700-0002 = beta.org:22 ssh  # board list: Beta\n");
  struct stat st {};
  ASSERT_EQ(::stat(dir.file(".config/korvalin/phonebook").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // The user adds a line of their own; the list comes again with BOARDS.LST's default name.
  dir.write(".config/korvalin/phonebook", "1 = mine.org\n" + book);
  dir.write("BOARDS.LST", dir.read("boards.lst"));
  // Both boards are found again by their addresses: none is added, and book and directory come out
  // unchanged.
  ASSERT_EQ(run({"/B"}), 0);
  EXPECT_EQ(row(3), "Already there, brought up to date: 2");
  EXPECT_EQ(dir.read(".config/korvalin/phonebook"), "1 = mine.org\n" + book);
  EXPECT_EQ(directory(), d);
}

TEST_F(RingbookTest, BoardListNotFoundOrNowhereToWrite) {
  // Asked for, and an empty answer ends without writing anything.
  ASSERT_EQ(run({"/B"}, "\r"), 0);
  EXPECT_EQ(row(1), "BOARDS.LST not found. Please enter the filename of the board list:");
  EXPECT_FALSE(dir.exists("DIALING.DIR"));
  // Without HOME and a phonebook key there is no phone book to write.
  dir.write("BOARDS.LST", "[A]\nAddress=a.org\n");
  // With no place for the phone book the run fails, and the directory is not written either, so no
  // entry gets a number that the phone book lacks.
  ASSERT_EQ(run({"/B"}), 1);
  EXPECT_FALSE(dir.exists("DIALING.DIR"));
}

TEST_F(RingbookTest, ProcommFillsTheFirstEntriesAndKeepsTheRest) {
  writeSample();
  dir.write("PROCOMM.DIR", procommHeader() + procommRecord("Alpha", "111-1111") + procommRecord("Beta", "222-2222") +
                               procommRecord("Gamma", "333-3333"));
  ASSERT_EQ(run({"/P"}), 0);
  EXPECT_EQ(row(1), "Entries Done: ALL!");
  // The low four bits of an attribute are the foreground color: light green for the label and,
  // from column 15 where "ALL!" starts, light cyan.
  EXPECT_EQ(machine.screen().attrAt(1, 1) & 0x0F, 10);
  EXPECT_EQ(machine.screen().attrAt(15, 1) & 0x0F, 11);
  Directory d = directory();
  // An import replaces the whole entry, not just name and number: entry 2 loses its script
  // DRAGON.SCR, and port and baud go back to "0".
  EXPECT_EQ(d[0], (DialEntry{"Alpha", "111-1111", "", "0", "0"}));
  EXPECT_EQ(d[1], (DialEntry{"Beta", "222-2222", "", "0", "0"}));
  EXPECT_EQ(d[2], (DialEntry{"Gamma", "333-3333", "", "0", "0"}));
  Directory before;
  {
    std::string bytes = joinLines(sampleLines());
    MemorySource source(bytes);
    before = parseDirectory(source);
  }
  // Three records touch three entries; from index 3 on the sample must still be there.
  for (size_t i = 3; i < 300; ++i) ASSERT_EQ(d[i], before[i]) << i;
}

TEST_F(RingbookTest, TelemateWithoutADirectoryCreatesOne) {
  dir.write("TM.FON", telemateRecord("Best BBS", "555-1234") + telemateRecord("Other", "555-0000"));
  ASSERT_EQ(run({"/T"}), 0);
  Directory d = directory();
  // The padding is not trimmed: 8 characters and 52 blanks fill the 60 of the name, and the number
  // below has 7 blanks up to its 15.
  EXPECT_EQ(d[0].name, "Best BBS" + std::string(52, ' '));
  EXPECT_EQ(d[1].number, "555-0000       ");
  // Without an old file the entries behind the imported ones are start entries.
  EXPECT_EQ(d[2], startEntry());
  EXPECT_EQ(d[299], startEntry());
}

TEST_F(RingbookTest, ForeignFileIsAskedForUntilFoundOrGivenUp) {
  std::filesystem::create_directory(dir.file("QM"));
  dir.write("QM/QMPRO.FON", qmodemHeader() + qmodemRecord(kBlock + "Best BBS" + kBlock, "555-1234"));
  // NOWHERE does not lead to the file, so the question comes again; QM does, as the answer is a
  // directory in which QMPRO.FON is looked up.
  ASSERT_EQ(run({"/Q"}, "NOWHERE\rQM\r"), 0);
  Directory d = directory();
  EXPECT_EQ(d[0], (DialEntry{"Best BBS", "555-1234", "", "0", "0"}));

  TempDir other;
  // A second machine on an empty directory keeps the files of the first run out of this one.
  SimMachine empty(other.path());
  empty.typeKeys("\r");
  Ringbook ringbook(empty);
  // An empty answer gives up with code 0 and creates nothing.
  EXPECT_EQ(runGuarded(empty, [&] { return ringbook.run({"/q"}); }), 0);
  // The question is 67 characters long; the cut removes the blanks that fill the row.
  EXPECT_EQ(empty.screen().rowText(1).substr(0, 67), "QMPRO.FON not found. Please enter the directory of your Qmodem Pro:");
  EXPECT_FALSE(other.exists("DIALING.DIR"));
}

TEST_F(RingbookTest, ForeignFileQuestionsNameTheProgram) {
  const std::pair<const char*, const char*> cases[] = {
      {"/P", "PROCOMM.DIR not found. Please enter the directory of your Procomm:"},
      {"/T", "TM.FON not found. Please enter the directory of your Telemate:"},
      {"/U", "BBSLIST.TXT not found. Please enter the filename of the BBS list:"},
  };
  for (auto [option, question] : cases) {
    ASSERT_EQ(run({option}, "\r"), 0);
    std::string screen;
    // All 25 rows are joined, so the check does not depend on the row in which the question
    // appears.
    for (int r = 1; r <= 25; ++r) screen += row(r) + "\n";
    EXPECT_NE(screen.find(question), std::string::npos) << option << "\n" << screen;
    EXPECT_FALSE(dir.exists("DIALING.DIR"));
  }
}

TEST_F(RingbookTest, BbsListReplacesTheWholeDirectory) {
  writeSample();
  // The third line has no minus sign at the right place and yields nothing, so four lines give
  // three entries.
  dir.write("LIST.TXT", "Night Owl BBS  555-1234\r\nArea BBS 800-555-1234\r\nNothing 5551234\r\nLast -555-2222\r\n");
  ASSERT_EQ(run({"/U"}, "LIST.TXT\r"), 0);
  // Row 3 ends up showing the last number found.
  EXPECT_EQ(row(3), "Number found: 555-2222");
  Directory d = directory();
  EXPECT_EQ(d[0], (DialEntry{"Night Owl BBS  ", "555-1234", "", "0", "0"}));
  EXPECT_EQ(d[1], (DialEntry{"Area BBS ", "800-555-", "", "0", "0"}));
  EXPECT_EQ(d[2], (DialEntry{"Last -", "555-2222", "", "0", "0"}));
  // The entries behind the finds are reset to start entries; unlike the Procomm import, nothing of
  // the old sample survives.
  for (size_t i = 3; i < 300; ++i) ASSERT_EQ(d[i], startEntry()) << i;
}

TEST_F(RingbookTest, BbsListOfARealBoardListFillsAll300) {
  KORV_SKIP_WITHOUT_FIXTURES();
  std::ifstream in(test::fixturePath("bbslists/314bbs199401.txt"), std::ios::binary);
  dir.write("BBSLIST.TXT", std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
  // BBSLIST.TXT is the default name and exists here, so nothing is asked and no keys are needed.
  ASSERT_EQ(run({"/u"}), 0);
  Directory d = directory();
  EXPECT_EQ(d[0].name, "4 Star BBS                   -- - ");
  EXPECT_EQ(d[0].number, "225-8821");
  // The list holds more than 300 numbers, so each entry must have received one, always eight
  // characters long.
  for (const DialEntry& e : d) EXPECT_EQ(e.number.size(), 8u);
}

}  // namespace
}  // namespace korv
