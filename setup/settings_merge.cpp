#include "setup/settings_merge.h"

namespace korv {

namespace {
template <typename T>
void take(T& stored, const T& before, const T& after) {
  if (!(before == after)) stored = after;
}

template <typename T, size_t N>
void takeEach(std::array<T, N>& stored, const std::array<T, N>& before, const std::array<T, N>& after) {
  for (size_t i = 0; i < N; ++i) take(stored[i], before[i], after[i]);
}
}  // namespace

Settings mergeEdits(const Settings& stored, const Settings& before, const Settings& after) {
  Settings s = stored;
  for (size_t i = 0; i < s.onlineScripts.size(); ++i) {
    takeEach(s.onlineScripts[i].triggerWords, before.onlineScripts[i].triggerWords,
             after.onlineScripts[i].triggerWords);
    take(s.onlineScripts[i].response, before.onlineScripts[i].response, after.onlineScripts[i].response);
  }
  takeEach(s.macros, before.macros, after.macros);
  take(s.logFileName, before.logFileName, after.logFileName);
  take(s.comPort, before.comPort, after.comPort);
  take(s.baudRate, before.baudRate, after.baudRate);
  take(s.parity, before.parity, after.parity);
  take(s.stopBits, before.stopBits, after.stopBits);
  take(s.modemInit, before.modemInit, after.modemInit);
  take(s.downloadDir, before.downloadDir, after.downloadDir);
  take(s.uploadDir, before.uploadDir, after.uploadDir);
  takeEach(s.colors, before.colors, after.colors);
  take(s.dialTimeoutSeconds, before.dialTimeoutSeconds, after.dialTimeoutSeconds);
  take(s.blankerSeconds, before.blankerSeconds, after.blankerSeconds);
  takeEach(s.translateTable, before.translateTable, after.translateTable);
  take(s.scriptsOn, before.scriptsOn, after.scriptsOn);
  take(s.translateOn, before.translateOn, after.translateOn);
  take(s.ansiOn, before.ansiOn, after.ansiOn);
  take(s.fcolorOn, before.fcolorOn, after.fcolorOn);
  take(s.avatarOn, before.avatarOn, after.avatarOn);
  take(s.beepToneHz, before.beepToneHz, after.beepToneHz);
  take(s.dialPrefix, before.dialPrefix, after.dialPrefix);
  take(s.userId, before.userId, after.userId);
  take(s.fastScreensOn, before.fastScreensOn, after.fastScreensOn);
  take(s.autoUpload, before.autoUpload, after.autoUpload);
  return s;
}

}  // namespace korv
