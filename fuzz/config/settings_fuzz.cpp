// SCRIPTS.CFG files of any shape: the settings reader and the converter of older layouts must
// read them without reading past the data, and a save of what was read must read back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "autoconfig/config_converter.h"
#include "config/settings.h"
#include "config/settings_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  korv::Settings settings;
  {
    korv::MemoryLines lines(text);
    korv::SettingsReader reader(lines);
    reader.readAll(settings, false);
    if (!reader.failed()) {
      std::string saved = korv::formatSettings(settings);
      korv::MemoryLines again(saved);
      korv::SettingsReader rereader(again);
      korv::Settings reread;
      rereader.readAll(reread, false);
      if (rereader.failed() || !(reread == settings)) std::abort();
    }
  }
  for (auto layout : {korv::ConfigLayout::ThreeTriggerWords, korv::ConfigLayout::FiveTriggerWords}) {
    korv::MemoryLines lines(text);
    auto converted = korv::convertConfig(lines, layout, [] { return false; });
    if (!converted) std::abort();
  }
  return 0;
}
