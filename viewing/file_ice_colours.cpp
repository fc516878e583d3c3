#include "viewing/file_ice_colours.h"

namespace korv {

FileIceColours::FileIceColours(TextFileView& view, Screen& shown, const std::optional<SauceRecord>& sauce)
    : shown_(shown), before_(shown.iceColours()) {
  if (!sauce || !sauce->iceColours()) return;
  // The view's own screen carries the mode to the user's at each showOn; set both so that the
  // page already drawn is right before the next one.
  view.screen().setIceColours(true);
  shown.setIceColours(true);
}

}  // namespace korv
