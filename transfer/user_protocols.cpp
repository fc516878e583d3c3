/*
 * Keeps the menu names of the lettered user protocols and fills them from the batch files' first
 * lines. Reading and setting a name share one letter-to-index helper, so a letter out of range
 * reads as empty and is ignored when set.
 */
#include "transfer/user_protocols.h"

#include <cctype>

#include "platform/dos_files.h"

namespace korv {
namespace {

int slot(char letter) {
  int upper = std::toupper(static_cast<unsigned char>(letter));
  return upper >= 'A' && upper < 'A' + static_cast<int>(UserProtocols::kCount) ? upper - 'A' : -1;
}

}  // namespace

const std::string& UserProtocols::name(char letter) const {
  static const std::string kNone;
  int i = slot(letter);
  return i < 0 ? kNone : names_[static_cast<size_t>(i)];
}

void UserProtocols::setName(char letter, std::string name) {
  int i = slot(letter);
  if (i >= 0) names_[static_cast<size_t>(i)] = std::move(name);
}

UserProtocols loadUserProtocols(const DosFiles& files) {
  UserProtocols protocols;
  for (size_t i = 0; i < UserProtocols::kCount; ++i) {
    char letter = static_cast<char>('A' + i);
    std::string file = std::string(1, letter) + "PROTO.BAT";
    if (!files.exists(file)) break;
    TextFile reader;
    std::string line;
    if (!reader.open(files.resolve(file))) break;
    reader.readLine(line);
    // "REM Fast" gives "Fast"; a line of 4 characters or fewer replaces "Undefined" with an empty
    // name.
    protocols.setName(letter, line.size() > 4 ? line.substr(4, UserProtocols::kMaxName) : std::string());
  }
  return protocols;
}

}  // namespace korv
