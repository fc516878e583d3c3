#pragma once
// The two editor screens of the setup menu (its M and O): the ten macros, and the ten online
// scripts with their trigger words and the start-up state of scriptsOn. They draw inside the
// caller's window and return when 0 is chosen; the result tells whether a setting changed, for the
// setup menu's question whether to save.

#include <functional>

namespace korv {

class Session;

bool editMacros(Session& session);
// `onlineScriptsChanged` runs after trigger words were edited: the word matcher takes them in.
bool editOnlineScripts(Session& session, const std::function<void()>& onlineScriptsChanged);

}  // namespace korv
