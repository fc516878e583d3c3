/*
 * Opens, writes, copies, closes and deletes files by their DOS names. Only tryOpenRead reports
 * failure to its caller, as null; the other operations go to fail, which does not return, so their
 * callers go on without checking. The DOS name is passed along with each open file just for the
 * error message.
 */
#include "fastpack/file_io.h"

#include <cerrno>
#include <vector>

namespace korv::fastpack {

InputFile FileIo::tryOpenRead(std::string_view dosName) const {
  auto file = std::make_unique<FileSource>();
  if (!file->open(path(dosName))) return nullptr;
  return file;
}

InputFile FileIo::openRead(std::string_view dosName) {
  auto file = std::make_unique<FileSource>();
  if (!file->open(path(dosName))) fail(dosErrorOf(errno, kDosWriteError), "open", dosName);
  return file;
}

OutputFile FileIo::create(std::string_view dosName) {
  OutputFile file;
  if (FileResult r = file.open(path(dosName), OpenMode::create); !r) fail(dosErrorOf(r.error, kDosWriteError), "create", dosName);
  return file;
}

OutputFile FileIo::openAppend(std::string_view dosName) {
  OutputFile file;
  if (FileResult r = file.open(path(dosName), OpenMode::append); !r) fail(dosErrorOf(r.error, kDosWriteError), "open", dosName);
  return file;
}

// A failed write is reported as 101 whatever its cause, while a failed open has its system error
// translated.
void FileIo::write(OutputFile& file, std::span<const uint8_t> bytes, std::string_view dosName) {
  if (!file.write(bytes)) fail(kDosWriteError, "write", dosName);
}

void FileIo::write(OutputFile& file, std::string_view text, std::string_view dosName) {
  if (!file.write(text)) fail(kDosWriteError, "write", dosName);
}

void FileIo::copyAll(FileSource& from, std::string_view fromName, OutputFile& to, std::string_view toName) {
  std::vector<char> buffer(65536);
  for (;;) {
    // Zero bytes can mean the end or a read error, so the loop just stops and failed() tells them
    // apart. What was read before an error has already been written to the target.
    size_t got = from.read(buffer.data(), buffer.size());
    if (got == 0) break;
    write(to, std::string_view(buffer.data(), got), toName);
  }
  if (from.failed()) fail(kDosReadError, "read", fromName);
}

void FileIo::close(OutputFile& file, std::string_view dosName) {
  if (!file.close()) fail(kDosWriteError, "write", dosName);
}

void FileIo::remove(std::string_view dosName) {
  if (!machine_.files().remove(dosName)) fail(dosErrorOf(errno, kDosWriteError), "delete", dosName);
}

void FileIo::fail(int dosError, std::string_view action, std::string_view dosName) {
  std::string what = "cannot ";
  what += action;
  what += " ";
  what += dosName;
  machine_.runtimeError(dosError, what);
}

}  // namespace korv::fastpack
