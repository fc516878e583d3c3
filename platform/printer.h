#pragma once
// The printer device PRN. Bytes written go to the host's print spooler command when one is
// configured and present (machine configuration "printer", default "lpr" when found), else they are
// appended to the file named by "printer.file" (default PRN.TXT in the current directory). The
// simulated machine keeps them in memory.

#include <cstdint>
#include <string>
#include <string_view>

namespace korv {

class Printer {
 public:
  virtual ~Printer() = default;
  // True when the bytes were accepted (the DOS write succeeded).
  [[nodiscard]] virtual bool write(std::string_view bytes) = 0;
  // Ends a print job (the spooler prints what it got).
  virtual void flush() = 0;
};

}  // namespace korv
