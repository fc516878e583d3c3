// The session log file.
#include "config/session_log.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "config/settings.h"
#include "platform/machine.h"
#include "platform/output_file.h"

namespace korv {

namespace {

constexpr int kDiskWriteError = 101;

// The DOS error a failed open would have given.
int dosErrorForOpen(int error, const std::string& path) {
  switch (error) {
    case ENOENT: {
      // Only a missing directory makes a create fail this way; DOS called that a missing path.
      auto slash = path.rfind('/');
      struct stat info;
      bool parentThere = slash == std::string::npos ||
                         ::stat(path.substr(0, std::max<size_t>(slash, 1)).c_str(), &info) == 0;
      return parentThere ? 2 : 3;
    }
    default: return dosErrorOf(error, 5);  // else access denied: a directory of that name, ...
  }
}

std::string twoColumns(unsigned value) {
  char text[16];
  std::snprintf(text, sizeof text, "%2u", value);
  return text;
}

}  // namespace

std::string connectedMessage(int entry, std::string_view number) {
  std::string message(kLogConnectedTo);
  message += std::to_string(entry);
  message += ". (";
  message += number;
  message += ")";
  return message;
}

std::string carrierDroppedMessage(uint32_t onlineSeconds) {
  return std::string(kLogCarrierDropped) + twoColumns(onlineSeconds / 3600) + ":" +
         twoColumns(onlineSeconds / 60 % 60) + ":" + twoColumns(onlineSeconds % 60);
}

std::string formatLogLine(const DosDate& date, const DosTime& time, std::string_view message) {
  std::string line = twoColumns(static_cast<unsigned>(date.month)) + "-" +
                     twoColumns(static_cast<unsigned>(date.day)) + "  " +
                     twoColumns(static_cast<unsigned>(time.hour)) + ":" +
                     twoColumns(static_cast<unsigned>(time.minute)) + "  ";
  line += message.substr(0, kMaxTextLength);
  return line;
}

SessionLog::SessionLog(Machine& machine, const Settings& settings)
    : machine_(machine), settings_(settings) {}

SessionLog::~SessionLog() { close(); }

void SessionLog::open(std::string_view name) {
  close();
  std::string path = machine_.files().resolve(name);
  // Appending: every line lands at the end, also when the file grew meanwhile.
  if (FileResult r = file_.open(path, OpenMode::append, 0644); !r) {
    machine_.runtimeError(dosErrorForOpen(r.error, path), "log file " + std::string(name));
  }
  openedName_ = name;
}

void SessionLog::logEvent(std::string_view message) {
  if (settings_.logFileName.empty() || !file_.isOpen()) return;
  DosDate date;
  DosTime time;
  machine_.readWallClock(date, time);
  std::string line = formatLogLine(date, time, message);
  line += "\r\n";
  // Each line is handed to the system at once: nothing waits in a buffer of ours when the
  // program ends by a signal or a crash.
  if (!file_.write(line) || !file_.flush()) {
    std::string name = openedName_;
    close();  // a report path that logs again must not write to the broken file
    machine_.runtimeError(kDiskWriteError, "log file " + name);
  }
}

void SessionLog::close() { (void)file_.close(); }

}  // namespace korv
