/*
 * Builds the shell's batch file as one string, then writes it in binary mode so that its CR LF
 * line ends reach the disk unchanged. A failed create or write becomes a DOS error number for the
 * run-time error path.
 */
#include "script/korvtemp_batch.h"

#include <cerrno>
#include <cstdio>

#include "platform/machine.h"

namespace korv {
namespace {

constexpr int kFileNotFound = 2;
constexpr int kPathNotFound = 3;
constexpr int kAccessDenied = 5;
constexpr int kDiskWriteError = 101;

int dosErrorForCreate(int error) {
  switch (error) {
    case ENOENT: return kPathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return kAccessDenied;
    default: return kFileNotFound;
  }
}

}  // namespace

std::string korvtempBatch(std::string_view comspec, std::string_view prompt, std::string_view directory) {
  std::string batch = "@echo off\r\n";
  batch += "prompt Type EXIT to return to Korvalin$_";
  batch += prompt;
  batch += "\r\n";
  batch += comspec;
  batch += "\r\nCD ";
  batch += directory;
  batch += "\r\n";
  // CD sets a drive's directory without switching to that drive, so the drive gets its own line:
  // "C:\TERM" gives "C:".
  batch += directory.substr(0, 2);
  batch += "\r\n";
  return batch;
}

void writeKorvtempBatch(Machine& machine) {
  std::string contents = korvtempBatch(machine.environment("COMSPEC"), machine.environment("PROMPT"),
                                       machine.files().currentDosDirectory());
  std::string path = machine.files().resolve(kKorvtempName);
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) machine.runtimeError(dosErrorForCreate(errno), kKorvtempName);
  bool written = std::fwrite(contents.data(), 1, contents.size(), file) == contents.size();
  // fclose comes first so that it runs even after a short write; buffered bytes may fail only
  // here.
  if (std::fclose(file) != 0 || !written) machine.runtimeError(kDiskWriteError, kKorvtempName);
}

}  // namespace korv
