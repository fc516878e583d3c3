/*
 * Moves the whole directory between the machine's file and memory, turning read and write failures
 * into run-time errors.
 */
#include "dialing/directory_file.h"

#include "dialing/directory_format.h"
#include "platform/machine.h"
#include "platform/output_file.h"
#include "platform/text_lines.h"

namespace korv {

namespace {
constexpr int kDiskReadError = 100;
constexpr int kDiskWriteError = 101;
}  // namespace

DirectoryRead readDirectory(Machine& machine, Directory& directory) {
  FileSource file;
  if (!file.open(machine.files().resolve(kDirectoryFileName))) return DirectoryRead::missing;
  Directory read = parseDirectory(file);
  // parseDirectory stops the same way on a read error as at the end of the data, so failed() must
  // be asked before the result reaches the caller's directory.
  if (file.failed()) machine.runtimeError(kDiskReadError, "reading DIALING.DIR");
  directory = read;
  return DirectoryRead::ok;
}

void writeDirectory(Machine& machine, const Directory& directory) {
  if (FileResult r = replaceFile(machine.files().resolve(kDirectoryFileName), formatDirectory(directory)); !r) {
    machine.runtimeError(kDiskWriteError, "writing DIALING.DIR: " + r.message);
  }
}

}  // namespace korv
