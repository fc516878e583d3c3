#pragma once
// The reader's own directory for unpacking a packet and for packing the replies: made fresh
// beside the files it serves (the current directory, the REP packet's directory), so that taking
// a file out of it is a rename on the same file system, under a name nobody can guess and with
// only the user's access (mkdtemp), and removed with everything in it when the run ends, whichever
// way it ends: the program's shutdown handler removes it, and so does the destructor. Only a
// SIGKILL leaves it behind; it holds a file naming its process, and the next run that makes one in
// the same place removes those whose process is gone.

#include <string>

namespace korv::qwk {

class WorkDirectory {
 public:
  WorkDirectory() = default;
  ~WorkDirectory() { remove(); }
  WorkDirectory(const WorkDirectory&) = delete;
  WorkDirectory& operator=(const WorkDirectory&) = delete;

  // Makes a new one inside `parent` (a host path); false when that cannot be done.
  [[nodiscard]] bool make(const std::string& parent);
  bool exists() const { return !path_.empty(); }
  // Its host path, and its name inside the parent.
  const std::string& path() const { return path_; }
  const std::string& name() const { return name_; }
  // Removes it and all it holds (links themselves, never what they point to); safe to repeat.
  void remove();

  static constexpr const char* kPrefix = "korvqwk.";
  // Inside it: the number of the process it belongs to.
  static constexpr const char* kOwnerFile = "korvqwk.pid";

 private:
  std::string path_, name_;
};

}  // namespace korv::qwk
