// What the benchmarks share: a fresh demo installation beside the program's
// own dvdemo, in a temporary folder removed when the program ends.
#pragma once
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace benchkit {

// The folder of the running program.
inline std::string program_dir() {
  char exe[4096] = {};
  const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
  const std::string bin = n > 0 ? std::string(exe, static_cast<size_t>(n)) : "";
  return bin.substr(0, bin.rfind('/'));
}

// Writes a demo installation with dvdemo into a new temporary folder and
// returns it; "" when it could not be made. The folder goes at exit.
inline std::string demo_install() {
  static std::string dirs;  // every folder made, removed together at exit
  char tmpl[] = "/tmp/dvbench.XXXXXX";
  if (!::mkdtemp(tmpl)) return "";
  const std::string dir = tmpl;
  if (dirs.empty())
    std::atexit([] {
      if (std::system(("rm -rf " + dirs).c_str()) != 0) {}
    });
  dirs += " '" + dir + "'";
  if (std::system(("'" + program_dir() + "/dvdemo' '" + dir + "' >/dev/null").c_str()) != 0) return "";
  return dir;
}

}  // namespace benchkit
