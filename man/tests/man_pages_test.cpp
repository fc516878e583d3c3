// The manual pages as man shows them: every page builds, renders without a warning from the
// formatter, and says what its program or file is.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Rendered {
  int status = -1;
  std::string text;  // standard output and error together
};

Rendered render(const std::string& page) {
  Rendered out;
  std::string command = "MANWIDTH=100 MAN_KEEP_FORMATTING= man -l --warnings " + page + " 2>&1 | col -b";
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.text.append(buffer, n);
    out.status = ::pclose(pipe);
  }
  return out;
}

TEST(ManPages, EveryPageRendersWithItsNameAndSections) {
  if (std::system("command -v man >/dev/null 2>&1") != 0) GTEST_SKIP() << "man (man-db) is not installed";
  struct Page {
    const char* file;
    std::vector<std::string> says;  // besides NAME, SYNOPSIS and DESCRIPTION
  } pages[] = {
      {"korvalin.1", {"korvalin - terminal program", "/L file", "EXIT STATUS", "KORVALIN.LOG", "korvmach.cfg(5)"}},
      {"korvcfg.1", {"korvcfg - ", "SCRIPTS.CFG", "EXIT STATUS"}},
      {"ringbook.1", {"ringbook - ", "DIALING.DIR", "/U [file]", "EXIT STATUS"}},
      {"korvqwk.1", {"korvqwk - ", "TAGLINES.TXT", "EXIT STATUS"}},
      {"korvfast.1", {"korvfast - ", "FASTSCN.DAT", "korvfast /M packet menu"}},
      {"korvstat.1", {"korvstat - ", "Total connect time: h:m:s", "printf '12\\nKORVALIN.LOG\\n' | korvstat"}},
      {"korvmach.cfg.5", {"korvmach.cfg - ", "$XDG_CONFIG_HOME/korvalin/korvmach.cfg", "~/.config/korvalin/",
                          "KORV_PROGRAM_SCRIBER_EXE", "window.scale", "serial:device", "screen = window"}},
  };
  for (const Page& page : pages) {
    SCOPED_TRACE(page.file);
    Rendered out = render(std::string(KORV_MAN_DIR) + "/" + page.file);
    ASSERT_EQ(out.status, 0) << out.text;
    // The formatter's warnings ("troff: <standard input>:12: warning: ...") come with the text.
    EXPECT_EQ(out.text.find("warning"), std::string::npos) << out.text;
    for (const char* section : {"NAME", "SYNOPSIS", "DESCRIPTION", "SEE ALSO"}) {
      EXPECT_NE(out.text.find(std::string("\n") + section + "\n"), std::string::npos) << section;
    }
    for (const std::string& text : page.says) EXPECT_NE(out.text.find(text), std::string::npos) << text;
  }
}

}  // namespace
