/*
 * Gives access to an entry's fields by selector, so that code walking the file line by line needs
 * no case for each field, and supplies the starting values and the cut to field width.
 */
#include "dialing/dial_entry.h"

namespace korv {

std::string& DialEntry::field(DialField f) {
  switch (f) {
    case DialField::name: return name;
    case DialField::number: return number;
    case DialField::script: return script;
    case DialField::comPort: return comPort;
    case DialField::baud: return baud;
  }
  return name;
}

const std::string& DialEntry::field(DialField f) const {
  // The cast only reuses the switch above; nothing is written through it.
  return const_cast<DialEntry*>(this)->field(f);
}

DialEntry startEntry() {
  return DialEntry{{}, {}, {}, std::string(1, '0'), std::string(1, '0')};
}

Directory startDirectory() {
  Directory directory;
  directory.fill(startEntry());
  return directory;
}

std::string fitField(std::string_view text, DialField field) {
  return std::string(text.substr(0, fieldMaximum(field)));
}

}  // namespace korv
