#pragma once
// The shared sample files (real board screens, BBS lists, QWK packets) are kept beside the
// repository, not in it, so a clone of the repository alone has none: the tests that read them
// skip there, saying why, and run wherever the folder is. The build names the folder (the cache
// variable KORV_FIXTURES); KORV_FIXTURES in the environment names another one at run time.

#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace korv::test {

inline std::string fixturesDirectory() {
  const char* chosen = std::getenv("KORV_FIXTURES");
  return chosen && *chosen ? chosen : KORV_FIXTURES;
}

inline bool fixturesPresent() {
  struct stat st{};
  return ::stat(fixturesDirectory().c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A file of the folder, by its path inside it ("ansi/wwiv/welcome.ans").
inline std::string fixturePath(std::string_view relative) { return fixturesDirectory() + "/" + std::string(relative); }

}  // namespace korv::test

// First thing in a test (or its SetUp) that reads the shared files. Only a missing folder skips:
// a file missing from a folder that is there still fails the test that needs it.
#define KORV_SKIP_WITHOUT_FIXTURES()                                                                         \
  if (::korv::test::fixturesPresent()) {                                                                     \
  } else                                                                                                     \
    GTEST_SKIP() << "the shared sample files are not at " << ::korv::test::fixturesDirectory()               \
                 << " (a clone of the repository alone); set KORV_FIXTURES to their folder to run this test"
