#pragma once
// The directory editor: one object per run, built on the machine, holding the 300 entries that
// every path reads, changes and writes back whole.

#include <string>
#include <vector>

#include "dialing/dial_entry.h"
#include "ringbook/command_line.h"
#include "platform/machine.h"
#include "ringbook/console.h"

namespace korv {

class Ringbook {
 public:
  explicit Ringbook(Machine& machine);
  Ringbook(const Ringbook&) = delete;
  Ringbook& operator=(const Ringbook&) = delete;

  // Runs the program for the command-line arguments and returns its exit code (0 or 1).
  int run(const std::vector<std::string>& arguments);

 private:
  // Paths of the command line.
  int editorPath(const RingbookCommand& command);
  int create();
  int search();
  int importForeign(RingbookAction action);
  int importBbsList();
  int importBoardList(const std::string& fileName);
  int help();
  int helpHint();

  // The editor (entry_editor.cpp).
  void editorLoop(int firstEntry);
  [[nodiscard]] int askEntryNumber();
  void editEntry(DialEntry& entry);
  void drawEntryScreen(const DialEntry& entry);
  void editField(DialEntry& entry, DialField field, int row);

  // Ends the program when DIALING.DIR cannot be read, as the editor and search need it.
  void readDirectoryOrQuit();
  [[noreturn]] void directoryMissing();
  // Asks for another place while `fileName` cannot be opened; empty when the user gives up.
  std::string findForeignFile(const std::string& fileName, const char* question, bool directoryAnswer);
  // The final write of every path that could have changed an entry.
  void saveDirectory();

  Machine& machine_;
  Console console_;
  Directory directory_ = startDirectory();
  bool saveAtShutdown_ = false;  // the editor is open: a way out through input's end still saves
  // Last, so that the handler goes before what it saves.
  ShutdownRegistration shutdown_;
};

}  // namespace korv
