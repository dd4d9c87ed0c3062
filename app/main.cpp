// The program entry: the game's own command line (options L, S, W, X) plus
// "--headless" for the headless backend.
#include <cstring>
#include <string>

#include "host/host.h"
#include "shell/app.h"

int main(int argc, char** argv) {
  bool headless = false;
  std::string line;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--headless") == 0) {
      headless = true;
      continue;
    }
    if (!line.empty()) line += ' ';
    line += argv[i];
  }
  host::select_backend(headless);
  return WinMain(line.c_str());
}
