#pragma once
// The session log: one line per event (start and end, carrier, connections, transfers, files
// viewed and edited, trips to DOS), read back by KORVSTAT, so the line layout and the
// "Connected to #" and "Carrier dropped after " texts are an interface.
//
// Line layout: month and day, hour and minute, each right-aligned in two columns and padded with
// a space, then the message, ended by CR LF:  " 3- 5   9: 7  Korvalin Plus started."
//
// The log file is chosen at start-up (loadSettings opens it when `logFileName` is set) and stays
// open for the run. Every line is handed to the operating system as it is written, so what was
// logged survives any end of the program, a signal or a crash included. Changing `logFileName`
// later in the setup does not move the log: lines keep going to the file opened at start-up, an
// emptied name stops the logging, and a name set while no log is open takes effect at the next
// start.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/output_file.h"
#include "platform/timer.h"

namespace korv {

class Machine;
struct Settings;

// Messages with a fixed text (the ones that take a value have builders below).
inline constexpr std::string_view kLogStarted = "Korvalin Plus started.";
inline constexpr std::string_view kLogExited = "Korvalin Plus exited.";
inline constexpr std::string_view kLogCarrierDetected = "Carrier detected.";
inline constexpr std::string_view kLogDoorwayEntered = "Doorway Mode Entered";
inline constexpr std::string_view kLogDoorwayExited = "Doorway Mode Exited";
inline constexpr std::string_view kLogCaptureClosed = "Capture closed";
inline constexpr std::string_view kLogLoadedQwk = "Loaded QWK";
inline constexpr std::string_view kLogShelledToDos = "Shelled to DOS";
// Prefixes followed by a file name.
inline constexpr std::string_view kLogScreenDumped = "Screen Dumped to ";
inline constexpr std::string_view kLogFileViewed = "File Viewed: ";
inline constexpr std::string_view kLogCaptureTo = "Capture to ";
inline constexpr std::string_view kLogAsciiUpload = "AsciiUpload: ";
inline constexpr std::string_view kLogEdited = "Edited ";
// Prefixes KORVSTAT looks for.
inline constexpr std::string_view kLogConnectedTo = "Connected to #";
inline constexpr std::string_view kLogCarrierDropped = "Carrier dropped after ";

// "Connected to #12. (555-1234)": the entry number without padding, then ". (", the number, ")".
std::string connectedMessage(int entry, std::string_view number);
// "Carrier dropped after  1: 2: 5": hours, minutes and seconds each two columns, space-padded.
std::string carrierDroppedMessage(uint32_t onlineSeconds);

// One log line without its line end (the message is cut at 255 characters).
std::string formatLogLine(const DosDate& date, const DosTime& time, std::string_view message);

class SessionLog {
 public:
  // `settings` is read at every event: an empty `logFileName` stops the logging.
  SessionLog(Machine& machine, const Settings& settings);
  ~SessionLog();
  SessionLog(const SessionLog&) = delete;
  SessionLog& operator=(const SessionLog&) = delete;

  // Opens the DOS file `name` for appending, creating it when it does not exist. A file that can
  // be neither opened nor created ends the program with a run-time error (the DOS error number).
  void open(std::string_view name);
  bool isOpen() const { return file_.isOpen(); }
  // Appends one line stamped with the machine's date and time; nothing when the log name is
  // empty or no log is open. A failed write ends the program with a run-time error.
  void logEvent(std::string_view message);
  void close();

 private:
  Machine& machine_;
  const Settings& settings_;
  OutputFile file_;
  std::string openedName_;
};

}  // namespace korv
