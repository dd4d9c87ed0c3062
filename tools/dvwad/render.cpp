// dvwad render: one frame of a level through the game's renderer, written
// as an 8-bit PCX with the installation's palette.
//
// The level is read inside a scratch installation that borrows the textures,
// thing graphics and palette of a real one (--install DIR, or a demo
// installation made with dvdemo beside this program), so that nothing is
// written into the installation itself.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "engine3d/level.h"
#include "engine3d/render_shot.h"
#include "engine3d/shade.h"
#include "engine3d/textures.h"
#include "engine3d/thing_anim.h"
#include "engine3d/thing_kinds.h"
#include "engine3d/things.h"
#include "host/host.h"
#include "platform/display.h"
#include "platform/log.h"
#include "platform/mem.h"
#include "platform/paths.h"
#include "platform/picture.h"

namespace fs = std::filesystem;

namespace {

std::string self_dir() {
  char exe[4096] = {};
  const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
  std::string bin = n > 0 ? std::string(exe, static_cast<size_t>(n)) : "";
  return bin.substr(0, bin.rfind('/'));
}

std::string shell_quoted(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

bool parse_int(const char* s, int32_t& out) {
  char* end = nullptr;
  const long v = std::strtol(s, &end, 10);
  if (!s[0] || *end || v < -32768 || v > 32767) return false;
  out = static_cast<int32_t>(v);
  return true;
}

// The name the level has inside the scratch installation.
constexpr const char* kScratchWad = "wads\\render.wad";

// The scratch installation: links to the real one's folders, the palette
// files linked one by one (the shade tables built from them land here), and
// the level as "wads\render.wad".
bool make_scratch(const std::string& scratch, const std::string& install, const std::string& wad, std::string* why) {
  std::error_code ec;
  fs::create_directories(scratch + "/wads", ec);
  fs::create_directories(scratch + "/graphics", ec);
  if (ec) return *why = "cannot make " + scratch, false;
  for (const char* d : {"TEXTURES", "things"})
    if (fs::exists(install + "/" + d))
      fs::create_directory_symlink(fs::absolute(install + "/" + d), scratch + "/" + d, ec);
  for (const auto& e : fs::directory_iterator(install + "/graphics", ec))
    fs::create_symlink(fs::absolute(e.path()), scratch + "/graphics/" + e.path().filename().string(), ec);
  fs::create_symlink(fs::absolute(wad), scratch + "/wads/render.wad", ec);
  if (ec) return *why = "cannot link " + wad, false;
  return true;
}

}  // namespace

int render_command(int argc, char** argv) {
  // dvwad render WAD X Y ANGLE OUT.pcx [--half] [--install DIR]
  if (argc < 7) return 2;
  const std::string wad = argv[2];
  int32_t x = 0, y = 0, angle = 0;
  if (!parse_int(argv[3], x) || !parse_int(argv[4], y) || !parse_int(argv[5], angle)) {
    std::fprintf(stderr, "dvwad: X, Y and ANGLE are whole numbers (map units, 256ths of a turn)\n");
    return 2;
  }
  const std::string out = argv[6];
  bool half = false;
  std::string install;
  for (int i = 7; i < argc; ++i) {
    if (std::strcmp(argv[i], "--half") == 0)
      half = true;
    else if (std::strcmp(argv[i], "--install") == 0 && i + 1 < argc)
      install = argv[++i];
    else
      return 2;
  }
  if (!fs::is_regular_file(wad)) {
    std::fprintf(stderr, "dvwad: %s: no such file\n", wad.c_str());
    return 1;
  }
  char tmpl[] = "/tmp/dvwad.XXXXXX";
  if (!::mkdtemp(tmpl)) {
    std::fprintf(stderr, "dvwad: cannot make a scratch folder\n");
    return 1;
  }
  const std::string tmp = tmpl;
  struct Cleanup {
    std::string dir;
    ~Cleanup() {
      std::error_code ec;
      fs::remove_all(dir, ec);
    }
  } cleanup{tmp};
  if (install.empty()) {
    install = tmp + "/demo";
    const std::string cmd = shell_quoted(self_dir() + "/dvdemo") + " " + shell_quoted(install) + " >/dev/null";
    if (std::system(cmd.c_str()) != 0) {
      std::fprintf(stderr, "dvwad: no installation given and dvdemo failed\n");
      return 1;
    }
  }
  std::string why;
  if (!make_scratch(tmp + "/run", install, wad, &why)) {
    std::fprintf(stderr, "dvwad: %s\n", why.c_str());
    return 1;
  }
  dv::set_install_dir(tmp + "/run");
  host::select_backend(true);
  dv::set_fatal_throws(true);
  try {
    MemInit(4098, 3072, 14000, 0);
    // The installation's 3D palette when it has one.
    dv::start_view_engine(fs::exists(install + "/graphics/level.col") ? "level" : "default");
    enter_level(kScratchWad, 0);  // the level's things with it
    if (half) {
      fFullRes = 0;
      iLogicalWidth = SCREEN_W / 2;
      iLogicalHeight = SCREEN_H / 2;
    }
    std::memset(BackBuffer, 0, sizeof BackBuffer);
    dv::render_shot(x, y, angle);
  } catch (const dv::FatalError& e) {
    // The level reader names the scratch copy; the user knows the file given.
    std::string said = e.what();
    bool named = false;
    for (size_t at; (at = said.find(kScratchWad)) != std::string::npos; named = true)
      said.replace(at, std::strlen(kScratchWad), wad);
    while (!said.empty() && said.back() == '\n') said.pop_back();
    if (!named) said = wad + ": " + said;
    std::fprintf(stderr, "dvwad: %s\n", said.c_str());
    return 1;
  }
  const int w = half ? SCREEN_W / 2 : SCREEN_W, h = half ? SCREEN_H / 2 : SCREEN_H;
  if (!host::write_pcx8(out, BackBuffer, w, h, SCREEN_W, Palette)) {
    std::fprintf(stderr, "dvwad: cannot write %s\n", out.c_str());
    return 1;
  }
  free_all_things();
  free_level();
  return 0;
}
