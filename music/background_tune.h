#pragma once
// The background tune: the tones of MUSIC.DAT, one a timer tick, round and round for as long as it
// is switched on (Alt-F8, the pull-down menu, the dialer's announcement of a connection).
//
// startTune puts the tune's handler in front of the timer tick (interrupt 1Ch): on every tick it
// moves to the next tone, starts it on the speaker and passes the tick on, so the program's own
// tick handler keeps counting. stopTune puts the saved vector back and stops the speaker. The place
// in the tune survives a stop, so the next start goes on with the tone after the last one played.
// A second startTune while the tune plays does nothing: hooking the tick twice would save the
// tune's own handler as the one to pass the tick to.
//
// The tune's handler is in front of whatever was installed before it, so it must be stopped
// before that is removed; the destructor stops it too.

#include <cstddef>
#include <string_view>

#include "music/music_table.h"
#include "platform/bus.h"

namespace korv {

class Speaker;

class BackgroundTune {
 public:
  // The table is read at every tick; it must outlive the tune (a reload may change it).
  BackgroundTune(Bus& bus, Speaker& speaker, const MusicTable& table)
      : bus_(bus), speaker_(speaker), table_(table) {}
  ~BackgroundTune() { stopTune(); }
  BackgroundTune(const BackgroundTune&) = delete;
  BackgroundTune& operator=(const BackgroundTune&) = delete;

  void startTune();
  // Nothing when the tune is not playing.
  void stopTune();
  bool playing() const { return installed_; }
  // The entry last played, from 1; 0 before the first tick.
  size_t tuneIndex() const { return tuneIndex_; }

 private:
  void onTick();

  Bus& bus_;
  Speaker& speaker_;
  const MusicTable& table_;
  InterruptHandler previous_;
  bool installed_ = false;
  size_t tuneIndex_ = 0;
};

// Alt-F8: switches the tune (and `musicOn` with it) on or off; returns what the status line says
// about it, "Music ON" or "Music OFF".
std::string_view toggleTune(BackgroundTune& tune, bool& musicOn);

}  // namespace korv
