#pragma once
// The suite's own directory in the user's configuration: "$XDG_CONFIG_HOME/korvalin", or
// "~/.config/korvalin" when XDG_CONFIG_HOME is unset or empty. The built-in modem keeps its phone
// book and the known SSH host keys there.

#include <string>
#include <string_view>

namespace korv {

class Machine;

// From the two variables; empty when neither gives an absolute directory (then nothing is read
// or written there). A relative XDG_CONFIG_HOME is ignored, as the base-directory rules ask.
std::string userConfigDirectory(std::string_view xdgConfigHome, std::string_view home);
// From the machine's environment.
std::string userConfigDirectory(const Machine& machine);
// Creates the directory and its parents (those it makes private to the user, mode 0700); true when
// it exists afterwards.
bool makeUserConfigDirectory(const std::string& directory);

}  // namespace korv
