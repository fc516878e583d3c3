/*
 * Runs the readers for the directory files of Procomm, Telemate and Qmodem Pro over small files
 * built in memory. Each reader walks fixed-size records, behind a header for Procomm and Qmodem
 * Pro, and returns name and number pairs. The cases cover cut files, missing zero bytes and
 * padding, and then the limits on records and on the bytes a reader needs.
 */
#include <gtest/gtest.h>

#include "ringbook/foreign_directories.h"
#include "ringbook/tests/foreign_files.h"

namespace korv {
namespace {

using namespace korv::testing;
using Records = std::vector<ForeignRecord>;

TEST(ForeignDirectories, Procomm) {
  const std::string three = procommHeader() + procommRecord("Night Owl BBS", "555-1234") +
                            procommRecord("Dragon's Lair", "1-800-555-0000") + procommRecord("", "");
  ASSERT_EQ(three.size(), 150u + 3 * 60);
  struct Case {
    const char* label;
    std::string bytes;
    Records expected;
  };
  // The name runs to the end of the 60-byte record. The number starts at offset 25 of the same
  // bytes and stops at its limit of 15 characters.
  std::string longName = procommHeader() + std::string(60, 'n');  // no zero byte in the whole record
  // The number begins at offset 25, so 29 bytes leave four characters of it, "555-".
  std::string cutNumber = procommHeader() + procommRecord("Cut", "555-1234").substr(0, 29);
  const Case cases[] = {
      {"three records", three, {{"Night Owl BBS", "555-1234"}, {"Dragon's Lair", "1-800-555-0000"}, {"", ""}}},
      {"empty file", "", {}},
      {"header only", procommHeader(), {}},
      {"short header", std::string(100, 'H'), {}},
      {"a name without its zero byte runs into the number", longName, {{std::string(60, 'n'), std::string(15, 'n')}}},
      {"record cut inside the number", cutNumber, {{"Cut", "555-"}}},
      {"record cut inside the name", procommHeader() + "Ni", {{"Ni", ""}}},
  };
  for (const Case& c : cases) EXPECT_EQ(readProcommRecords(c.bytes), c.expected) << c.label;
}

TEST(ForeignDirectories, ProcommStopsAfterRecord100) {
  std::string file = procommHeader();
  // Counting from 1 makes the record at index 99 "Board 100".
  for (int k = 1; k <= 150; ++k) file += procommRecord("Board " + std::to_string(k), "555-" + std::to_string(k));
  Records records = readProcommRecords(file);
  ASSERT_EQ(records.size(), 100u);
  EXPECT_EQ(records[99].name, "Board 100");
  // Everything a hundred records need lies within the bytes the program reads.
  EXPECT_EQ(readProcommRecords(std::string_view(file).substr(0, kProcommBytes)), records);
}

TEST(ForeignDirectories, Telemate) {
  // "Best BBS" and 52 blanks: the name field has 64 bytes, of which the reader keeps 60.
  std::string padded(60, ' ');
  padded.replace(0, 8, "Best BBS");
  struct Case {
    const char* label;
    std::string bytes;
    Records expected;
  };
  // A number fills 24 bytes, of which 15 are kept: "555-1234" comes with 7 blanks, and the longer
  // one is cut after "12345". In the record cut at 70 bytes, 64 belong to the name and 6 are left
  // for the number.
  const Case cases[] = {
      {"padded names keep their blanks up to 60",
       telemateRecord("Best BBS", "555-1234") + telemateRecord("Second", "1-800-555-123456789"),
       {{padded, "555-1234       "}, {"Second" + std::string(54, ' '), "1-800-555-12345"}}},
      {"empty file", "", {}},
      {"a record cut short gives what it holds", telemateRecord("Full", "1").substr(0, 70),
       {{"Full" + std::string(56, ' '), "1     "}}},
  };
  for (const Case& c : cases) EXPECT_EQ(readTelemateRecords(c.bytes), c.expected) << c.label;
}

TEST(ForeignDirectories, QmodemPro) {
  struct Case {
    const char* label;
    std::string bytes;
    Records expected;
  };
  // Full-block characters are dropped wherever they stand, even inside a number. For the cut file,
  // 28 bytes are exactly the name field, so "555-12" lies where the number belongs and the end of
  // the file closes it.
  const Case cases[] = {
      {"full blocks around and inside the texts are left out",
       qmodemHeader() + qmodemRecord(kBlock + "Best BBS" + kBlock, "555" + kBlock + "-1234") +
           qmodemRecord("Plain", "555-0000"),
       {{"Best BBS", "555-1234"}, {"Plain", "555-0000"}}},
      {"empty file", "", {}},
      {"header only", qmodemHeader(), {}},
      {"a number without its zero byte ends with the file", qmodemHeader() + qmodemRecord("Cut", "").substr(0, 28) + "555-12",
       {{"Cut", "555-12"}}},
      {"a text of full blocks only", qmodemHeader() + qmodemRecord(std::string(20, '\xDB'), "1"), {{"", "1"}}},
  };
  for (const Case& c : cases) EXPECT_EQ(readQmodemProRecords(c.bytes), c.expected) << c.label;
}

// Record counts far above the directory's size, and files of megabytes, give 300 records read
// from a bounded part of the file.
TEST(ForeignDirectories, NoMoreThan300Records) {
  std::string telemate, qmodem = qmodemHeader();
  // The number in each record equals its position, so a skipped or doubled record would show at
  // index 299.
  for (int k = 1; k <= 1000; ++k) {
    telemate += telemateRecord("T" + std::to_string(k), std::to_string(k));
    qmodem += qmodemRecord("Q" + std::to_string(k), std::to_string(k));
  }
  Records t = readTelemateRecords(telemate), q = readQmodemProRecords(qmodem);
  ASSERT_EQ(t.size(), 300u);
  ASSERT_EQ(q.size(), 300u);
  // Only the start is compared, because a Telemate name comes with its padding.
  EXPECT_EQ(t[299].name.substr(0, 4), "T300");
  EXPECT_EQ(q[299], (ForeignRecord{"Q300", "300"}));
  // The first kTelemateBytes bytes must give the same records as the whole file, so a caller may
  // read just that much. The next line asks the same of Qmodem Pro.
  EXPECT_EQ(readTelemateRecords(std::string_view(telemate).substr(0, kTelemateBytes)), t);
  EXPECT_EQ(readQmodemProRecords(std::string_view(qmodem).substr(0, kQmodemBytes)), q);

  // Records made only of full blocks come out empty but still count. 300 of them need 315 + 300 *
  // 314 = 94515 bytes, a small part of these 5 MiB.
  std::string megabytes(5 << 20, '\xDB');
  EXPECT_EQ(readQmodemProRecords(megabytes).size(), 300u);
  EXPECT_EQ(readQmodemProRecords(megabytes)[0], (ForeignRecord{"", ""}));
}

}  // namespace
}  // namespace korv
