// The importers' screens: finding the foreign file, the progress lines, the final write.
#include "dialing/directory_file.h"
#include "platform/text_lines.h"
#include "ringbook/bbs_list_scanner.h"
#include "ringbook/foreign_directories.h"
#include "ringbook/ringbook_app.h"

namespace korv {

namespace {

constexpr int kDiskReadError = 100;

// One row per importer, so importForeign needs no branches of its own for the formats. `question`
// is printed straight after the file name tried, hence its leading blank.
struct ForeignFormat {
  RingbookAction action;
  const char* fileName;
  const char* question;
  size_t bytesNeeded;
  std::vector<ForeignRecord> (*read)(std::string_view);
};

constexpr ForeignFormat kFormats[] = {
    {RingbookAction::importProcomm, "PROCOMM.DIR", " not found. Please enter the directory of your Procomm:",
     kProcommBytes, readProcommRecords},
    {RingbookAction::importTelemate, "TM.FON", " not found. Please enter the directory of your Telemate:",
     kTelemateBytes, readTelemateRecords},
    {RingbookAction::importQmodemPro, "QMPRO.FON", " not found. Please enter the directory of your Qmodem Pro:",
     kQmodemBytes, readQmodemProRecords},
};

// Up to `limit` bytes from the file's start: every record an import can use lies within them.
std::string readPrefix(FileSource& file, size_t limit) {
  std::string bytes(limit, '\0');
  size_t have = 0;
  // A read may return less than was asked for, so reading goes on until the limit is reached or
  // nothing more comes.
  while (have < limit) {
    size_t n = file.read(bytes.data() + have, limit - have);
    if (n == 0) break;
    have += n;
  }
  // The readers take the length as the end of the data. Left at full size, the zero padding of a
  // short file would come back as extra empty records.
  bytes.resize(have);
  return bytes;
}

// Fields other than name and number keep their start values, so nothing of an overwritten entry
// survives.
DialEntry importedEntry(std::string_view name, std::string_view number) {
  DialEntry entry = startEntry();
  entry.name = fitField(name, DialField::name);
  entry.number = fitField(number, DialField::number);
  return entry;
}

}  // namespace

// Returns the first name that opens, or an empty string when the user answers with an empty line,
// which the importers take as giving up. With directoryAnswer the answer is a directory and the
// file name stays fixed; otherwise the answer is itself the next name to try.
std::string Ringbook::findForeignFile(const std::string& fileName, const char* question, bool directoryAnswer) {
  std::string tried = fileName;
  for (;;) {
    FileSource probe;
    if (probe.open(machine_.files().resolve(tried))) return tried;
    console_.writeLine(tried + question);
    std::string answer = console_.readLine(255);
    if (answer.empty()) return {};
    if (!directoryAnswer) {
      tried = answer;
    } else {
      if (answer.back() != '\\') answer += '\\';
      tried = answer + fileName;
    }
  }
}

int Ringbook::importForeign(RingbookAction action) {
  // Stays null for an action without a row in kFormats and is used unchecked below, so a new
  // action sent here from Ringbook::run needs a row too.
  const ForeignFormat* format = nullptr;
  for (const ForeignFormat& f : kFormats) {
    if (f.action == action) format = &f;
  }
  // A directory that does not exist yet is built from the start values.
  (void)readDirectory(machine_, directory_);

  // Giving up here returns before anything is saved, so the directory file stays as it was.
  std::string name = findForeignFile(format->fileName, format->question, true);
  if (name.empty()) return 0;
  FileSource file;
  if (!file.open(machine_.files().resolve(name))) machine_.runtimeError(2, name);
  std::string bytes = readPrefix(file, format->bytesNeeded);
  if (file.failed()) machine_.runtimeError(kDiskReadError, "reading " + name);

  console_.clearScreen();
  console_.textColor(color::kLightGreen);
  console_.writeLine("Entries Done: ");
  console_.textColor(color::kLightCyan);
  std::vector<ForeignRecord> records = format->read(bytes);
  // Records overwrite entries from the first one on, and entries beyond the last record keep what
  // was read. A full Procomm file replaces entries 1 to 100 and leaves 101 onwards alone.
  for (size_t k = 0; k < records.size() && k < directory_.size(); ++k) {
    directory_[k] = importedEntry(records[k].name, records[k].number);
    // Column 15 follows the 14 characters of "Entries Done: ". The count never gets shorter, and
    // "ALL!" is longer than its three digits, so no old character stays behind.
    console_.gotoXY(15, 1);
    console_.write(std::to_string(k + 1));
  }
  console_.gotoXY(15, 1);
  console_.writeLine("ALL!");
  saveDirectory();
  return 0;
}

namespace {

// Fills entries 1, 2, ... with the numbers found and shows each as it is found.
class BbsImport final : public BbsListScanner::Sink {
 public:
  // Both objects are held by reference and must outlive the import.
  BbsImport(Directory& directory, Console& console) : directory_(directory), console_(console) {}

  // The result tells whether another entry is free. It turns false with the number that fills the
  // last entry; a further call would write past the end of the directory.
  bool found(std::string_view number, std::string_view name) override {
    console_.gotoXY(15, 3);
    console_.textColor(color::kYellow);
    console_.write(number);
    directory_[filled_++] = importedEntry(name, number);
    return filled_ < directory_.size();
  }

 private:
  Directory& directory_;
  Console& console_;
  size_t filled_ = 0;
};

}  // namespace

int Ringbook::importBbsList() {
  console_.writeLine("Please Note: This meathod is not totally reliable. The finished product");
  console_.writeLine("             probably won't be perfect. This feature only searches for");
  console_.writeLine("             8 digit numbers. A \"-\" counts as a digit.");
  std::string name = findForeignFile("BBSLIST.TXT", " not found. Please enter the filename of the BBS list:", false);
  if (name.empty()) return 0;
  FileSource file;
  if (!file.open(machine_.files().resolve(name))) machine_.runtimeError(2, name);

  console_.clearScreen();
  console_.gotoXY(1, 3);
  console_.textColor(color::kLightCyan);
  console_.write("Number found: ");

  directory_ = startDirectory();  // the list replaces the whole directory
  BbsImport import(directory_, console_);
  BbsListScanner scanner(import);
  std::vector<char> block(1 << 16);
  // Reading in blocks of 65536 bytes keeps memory use independent of the list's size. One scanner
  // gets the blocks in file order.
  for (size_t n; (n = file.read(block.data(), block.size())) > 0;) {
    if (!scanner.feed(block.data(), n)) break;
  }
  // The loop ends on 0 bytes whatever the cause, so a read error is asked for separately, before
  // the directory is written.
  if (file.failed()) machine_.runtimeError(kDiskReadError, "reading " + name);
  saveDirectory();
  return 0;
}

}  // namespace korv
