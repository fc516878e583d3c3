#pragma once
// A line backend for tests: the remote end played by the test. Bytes the test queues arrive on the
// line (one per UART read, in order); bytes the program sends are recorded; the modem-status
// inputs are set by the test; DTR, RTS, break and the line format are kept for checking.
//
//   auto line = std::make_shared<ScriptedLine>();
//   attachLine(machine, 1, line);
//   line->queue("CONNECT 2400\r\n");
//   ... run the program ...
//   EXPECT_EQ(line->sent, "ATDT555\r");
//
// By default it behaves like a real serial line: it delivers whatever is queued whatever RTS
// says, so a full receive ring loses bytes. With holdWhileRtsOff it waits while RTS is off, as a
// network backend does.

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "platform/line.h"

namespace korv {

class ScriptedLine : public LineBackend {
 public:
  ScriptedLine() { lines.cts = true; lines.dsr = true; }

  // Bytes that arrive on the line from now on.
  void queue(std::string_view bytes) { incoming_.insert(incoming_.end(), bytes.begin(), bytes.end()); }
  size_t queued() const { return incoming_.size(); }

  // Recorded: every byte sent, control outputs, breaks (how many started), the format.
  std::string sent;
  bool dtr = false, rts = false, breakOn = false;
  int breaks = 0;
  LineFormat format{};
  // The modem-status inputs; change them at any time.
  ModemLines lines{};
  bool holdWhileRtsOff = false;
  // Called for every byte sent (after recording), e.g. to echo or to answer a command.
  std::function<void(uint8_t)> onTransmit;
  // Called when DTR or RTS changes.
  std::function<void(bool dtr, bool rts)> onControl;

  void transmit(uint8_t byte) override {
    sent.push_back(static_cast<char>(byte));
    if (onTransmit) onTransmit(byte);
  }
  bool receive(uint8_t& byte, bool rtsOn) override {
    if (incoming_.empty() || (holdWhileRtsOff && !rtsOn)) return false;
    byte = static_cast<uint8_t>(incoming_.front());
    incoming_.pop_front();
    return true;
  }
  ModemLines modemLines() const override { return lines; }

  // A step the remote takes when machine time reaches `atMicros` (sends more, hangs up), run from
  // the line's service step. Unlike SimMachine::at, a step still to come does not keep the
  // program's input from ending, so a test can play a remote that goes on after the last key.
  void at(uint64_t atMicros, std::function<void()> step) { steps_.emplace(atMicros, std::move(step)); }
  uint64_t nextDeadline() const override { return steps_.empty() ? UINT64_MAX : steps_.begin()->first; }
  void service(uint64_t nowMicros, bool) override {
    while (!steps_.empty() && steps_.begin()->first <= nowMicros) {
      std::function<void()> step = std::move(steps_.begin()->second);
      steps_.erase(steps_.begin());
      step();
    }
  }
  void setControlLines(bool d, bool r) override {
    bool changed = d != dtr || r != rts;
    dtr = d;
    rts = r;
    if (changed && onControl) onControl(d, r);
  }
  void setBreak(bool on) override {
    if (on && !breakOn) ++breaks;
    breakOn = on;
  }
  void setLineFormat(const LineFormat& f) override { format = f; }

 private:
  std::deque<char> incoming_;
  std::multimap<uint64_t, std::function<void()>> steps_;
};

}  // namespace korv
