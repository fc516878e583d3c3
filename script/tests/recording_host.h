#pragma once
// A ScriptHost that plays scripted events and records what the interpreter did: the bytes sent,
// the characters written on the screen, and a log of everything else in order. The events are
// what the keyboard, the port and the modem would bring, in the order given; a wait takes the
// first one it waits for and leaves the others (received text stays in the ring during a
// WAITCONNECT). When nothing it waits for is left, the wait reports "ended", so no run hangs.

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "platform/text_case.h"
#include "script/script_host.h"

namespace korv::test {

struct Incoming {
  ScriptEvent::Kind kind;
  std::string bytes;  // key or received: one event per byte
};
inline Incoming received(std::string text) { return {ScriptEvent::Kind::received, std::move(text)}; }
inline Incoming keys(std::string text) { return {ScriptEvent::Kind::key, std::move(text)}; }
inline Incoming carrierUp() { return {ScriptEvent::Kind::carrierUp, {}}; }
inline Incoming carrierLost() { return {ScriptEvent::Kind::carrierLost, {}}; }

class RecordingHost : public ScriptHost {
 public:
  // Script files by upper-cased name.
  std::map<std::string, std::string> files;
  std::string sent, screen;
  std::vector<std::string> log;
  bool carrier = false;
  std::string typedLine;                  // what askLine answers
  std::optional<std::string> pickedFile;  // what pickFile answers
  ScriptCursor position{5, 7};
  // After this many pollKey calls, every further call reads an Esc (a bound for endless loops).
  long pollsBeforeEsc = -1;

  void play(const std::vector<Incoming>& incoming) {
    for (const Incoming& in : incoming) {
      if (in.bytes.empty()) events_.push_back({in.kind, 0});
      for (char c : in.bytes) events_.push_back({in.kind, static_cast<uint8_t>(c)});
    }
  }
  void play(ScriptEvent event) { events_.push_back(event); }
  size_t eventsLeft() const { return events_.size(); }

  void sendChar(uint8_t c) override { sent.push_back(static_cast<char>(c)); }
  void sendString(std::string_view text) override { sent.append(text); }
  bool carrierDetected() override { return carrier; }
  void dropDtr() override { log.push_back("dtr low"); }
  void raiseDtr() override { log.push_back("dtr high"); }
  void writeScreen(uint8_t c) override { screen.push_back(static_cast<char>(c)); }
  ScriptCursor cursor() override { return position; }
  void setCursor(ScriptCursor p) override {
    position = p;
    log.push_back("cursor " + std::to_string(p.column) + "," + std::to_string(p.row));
  }
  std::optional<uint8_t> pollKey() override {
    ++polls_;
    if (pollsBeforeEsc >= 0 && polls_ > pollsBeforeEsc) return uint8_t{27};
    if (!events_.empty() && events_.front().kind == ScriptEvent::Kind::key) {
      uint8_t key = events_.front().byte;
      events_.pop_front();
      return key;
    }
    return std::nullopt;
  }
  ScriptEvent wait(uint8_t what) override {
    if ((what & kWaitCarrierUp) && carrier) return {ScriptEvent::Kind::carrierUp, 0};
    for (auto it = events_.begin(); it != events_.end(); ++it) {
      if (!wanted(it->kind, what)) continue;
      ScriptEvent event = *it;
      events_.erase(it);
      if (event.kind == ScriptEvent::Kind::carrierUp) carrier = true;
      if (event.kind == ScriptEvent::Kind::carrierLost) carrier = false;
      return event;
    }
    return {ScriptEvent::Kind::ended, 0};
  }
  void delayTicks(int ticks) override { log.push_back("delay " + std::to_string(ticks)); }
  void resetTickCount() override { log.push_back("ticks 0"); }
  std::string askLine(std::string_view question) override {
    log.push_back("ask " + std::string(question));
    return typedLine;
  }
  void showMessage(std::string_view text) override { log.push_back("message " + std::string(text)); }
  void beep(int times) override { log.push_back("beep " + std::to_string(times)); }
  std::optional<std::string> pickFile(std::string_view mask) override {
    log.push_back("pick " + std::string(mask));
    return pickedFile;
  }
  std::optional<std::string> readScriptFile(std::string_view name) override {
    log.push_back("open " + std::string(name));
    auto it = files.find(upper(name));
    if (it == files.end()) return std::nullopt;
    return it->second;
  }
  void runProgram(std::string_view name) override { log.push_back("run " + std::string(name)); }
  void viewFile(std::string_view name) override { log.push_back("view " + std::string(name)); }
  void chatkillOff() override { log.push_back("chatkill off"); }

 private:
  static bool wanted(ScriptEvent::Kind kind, uint8_t what) {
    switch (kind) {
      case ScriptEvent::Kind::key: return what & kWaitKey;
      case ScriptEvent::Kind::received: return what & kWaitReceived;
      case ScriptEvent::Kind::carrierUp: return what & kWaitCarrierUp;
      case ScriptEvent::Kind::carrierLost: return what & kWaitCarrierLost;
      case ScriptEvent::Kind::ended: return true;
    }
    return false;
  }
  std::deque<ScriptEvent> events_;
  long polls_ = 0;
};

}  // namespace korv::test
