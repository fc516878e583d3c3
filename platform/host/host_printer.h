#pragma once
// The printer device PRN on the host.
//
// Machine configuration:
//   printer       the print spooler command that gets each job on its standard input (default
//                 "lpr" when it is in PATH); "file" (or "none", "off") prints into the file below
//   printer.file  the file that print jobs are appended to when there is no spooler
//                 (default PRN.TXT in the current directory; a DOS or host name)
// A job is what is written between two flushes: the spooler is started at the first byte of a job
// and waited for at its end. A spooler that cannot be started, or that stops reading, makes the
// write fail, as a printer that is off line does.

#include <sys/types.h>

#include <string>
#include <vector>

#include "platform/printer.h"

namespace korv {

class DosFiles;
class MachineConfig;

class HostPrinter : public Printer {
 public:
  HostPrinter(const MachineConfig& config, const DosFiles& files);
  ~HostPrinter() override;
  bool write(std::string_view bytes) override;
  void flush() override;

 private:
  bool startJob();
  std::vector<std::string> spooler_;  // empty: print to the file
  std::string fileName_;
  const DosFiles& files_;
  pid_t pid_ = -1;
  int pipeFd_ = -1;
};

}  // namespace korv
