#pragma once
// The received-name guard for a Kermit download. The Kermit receiver stores a file under the name
// the sender gives, directory part included ("../x", "/tmp/x"), so the receiving directory alone
// does not hold it in. This line sits between the port's line and the receiver: it passes every
// byte on unchanged except the sender's file-header packets ("F"), whose name it replaces by a
// plain file name (the last part of the path, letters, digits, ".", "-" and "_" only, no leading
// dot), with the packet's check computed again in the same check type.
//
// Kermit packets start with SOH, which never appears inside one (control characters are sent
// prefixed), so every SOH starts a packet here, as it does for the receiver; a packet is held back
// only until its length has arrived. A packet whose check does not verify is passed on as it is:
// the receiver drops it too.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/programs.h"

namespace korv {

class KermitNameGuard : public ChildLine {
 public:
  explicit KermitNameGuard(ChildLine& line) : line_(line) {}
  void fromChild(const uint8_t* data, size_t size) override { line_.fromChild(data, size); }
  size_t toChild(uint8_t* data, size_t capacity) override;
  size_t fromChildRoom() const override { return line_.fromChildRoom(); }

  // The bytes to pass on for a stretch of received bytes (exposed for tests): complete packets
  // and the bytes outside packets, with file names made plain.
  std::string filter(std::string_view received);

 private:
  void finishPacket(std::string& out);
  // Bytes of the packet being collected still to come; 0 when the length is not known yet.
  size_t missing() const;

  ChildLine& line_;
  std::string packet_;  // from SOH on, while a packet is being collected
  std::string out_;     // filtered, not yet taken by the receiver
  size_t outPos_ = 0;
};

// A file name from the sender made plain (see above); "KERMIT.RCV" when nothing is left.
std::string plainKermitName(std::string_view encodedName);

}  // namespace korv
