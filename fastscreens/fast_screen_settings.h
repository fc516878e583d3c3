#pragma once
// The FastScreen configuration screen: FastScreens on or off, and the user ID that the global scan
// looks for. The setup menu opens it with F, the pull-down menu with its FastScreen entry; it
// draws in the caller's window and edits the session's settings in memory. Every edit raises
// `settingsChanged`, which the setup menu reads to ask whether to save.
//
// The screen ends on X (either case), a click on rows 21 or 22 of the screen, or the end of input.

namespace korv {

class Session;

void editFastScreenSettings(Session& session, bool& settingsChanged);

}  // namespace korv
