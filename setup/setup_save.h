#pragma once
// The save question that the setup menu and the emulation menu share.

#include <functional>

#include "config/settings.h"
#include "session/session.h"

namespace korv {

// "Save changes (Y/N)? " on the status row, then one key: Y or y saves through `save`, whose
// failure is shown there too; `enterPressed` tells whether the answer was Enter.
void askToSave(Session& session, const std::function<SaveResult(const Settings&)>& save, bool& enterPressed);

}  // namespace korv
