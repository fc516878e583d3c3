#include "dialing/directory_file.h"

#include "dialing/directory_format.h"
#include "dialing/file_source.h"
#include "platform/machine.h"

namespace korv {

namespace {
constexpr int kDiskReadError = 100;
constexpr int kDiskWriteError = 101;
}  // namespace

DirectoryRead readDirectory(Machine& machine, Directory& directory) {
  FileSource file;
  if (!file.open(machine.files().resolve(kDirectoryFileName))) return DirectoryRead::missing;
  Directory read = parseDirectory(file);
  if (file.failed()) machine.runtimeError(kDiskReadError, "reading DIALING.DIR");
  directory = read;
  return DirectoryRead::ok;
}

void writeDirectory(Machine& machine, const Directory& directory) {
  std::string error;
  if (!replaceFileSafely(machine.files().resolve(kDirectoryFileName), formatDirectory(directory), &error)) {
    machine.runtimeError(kDiskWriteError, "writing DIALING.DIR: " + error);
  }
}

}  // namespace korv
