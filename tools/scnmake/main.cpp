// scnmake: builds the terminal's data files from their readable sources at build time.
//   scnmake screen SOURCE OUT      a 4000-byte screen file (KORVHELP.SCN, KEYWORDS.SCN)
//   scnmake keywords SOURCE OUT    the keyword file KEYWORDS.DAT
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "tools/scnmake/scn_source.h"

int main(int argc, char** argv) {
  if (argc != 4 || (std::string(argv[1]) != "screen" && std::string(argv[1]) != "keywords")) {
    std::cerr << "usage: scnmake screen|keywords SOURCE OUT\n";
    return 2;
  }
  std::ifstream in(argv[2], std::ios::binary);
  if (!in) {
    std::cerr << "scnmake: cannot read " << argv[2] << "\n";
    return 1;
  }
  std::stringstream source;
  source << in.rdbuf();
  std::string error;
  std::string bytes;
  if (std::string(argv[1]) == "screen") {
    if (auto video = korv::scnmake::screenFromSource(source.str(), error)) bytes.assign(video->begin(), video->end());
  } else if (auto keywords = korv::scnmake::keywordsFromSource(source.str(), error)) {
    bytes = *keywords;
  }
  if (!error.empty()) {
    std::cerr << argv[2] << ": " << error << "\n";
    return 1;
  }
  std::ofstream out(argv[3], std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) {
    std::cerr << "scnmake: cannot write " << argv[3] << "\n";
    std::remove(argv[3]);
    return 1;
  }
  return 0;
}
