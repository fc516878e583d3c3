// Option /M: the setup on the built-in values, saved into the stored file field by field.
#include <optional>
#include <string>

#include "config/settings_reader.h"
#include "platform/text_lines.h"
#include "setup/settings_merge.h"
#include "setup/setup.h"

namespace korv {

namespace {

struct StoredFile {
  bool exists = false;
  Settings settings;
  std::string damage;  // not empty: the file could not be read to its end
};

StoredFile readStoredFile(Machine& machine) {
  StoredFile stored;
  TextFile file;
  if (!file.open(machine.files().resolve(kSettingsFileName))) return stored;
  stored.exists = true;
  SettingsReader reader(file.lines());
  reader.readAll(stored.settings, false);
  if (reader.failed())
    stored.damage = std::string(kSettingsFileName) + " line " + std::to_string(reader.errorLine()) +
                    " is damaged: not saved";
  return stored;
}

}  // namespace

void runSetupOption(Session& session) {
  Machine& machine = session.machine;
  const Settings builtIn = session.settings;
  SetupExit exit;
  // The program ends right after, so nothing would use a reopened port.
  exit.reopenPort = false;
  exit.save = [&machine, &builtIn](const Settings& edited) -> SaveResult {
    // Read at the save, not before the menu: a file written meanwhile is not lost either.
    const StoredFile stored = readStoredFile(machine);
    if (!stored.exists) return saveSettings(machine, edited);
    // Half a record would put built-in values over the stored ones beyond the damage.
    if (!stored.damage.empty()) return {false, stored.damage};
    return saveSettings(machine, mergeEdits(stored.settings, builtIn, edited));
  };
  runSetup(session, exit);
}

}  // namespace korv
