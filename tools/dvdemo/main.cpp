// dvdemo OUTDIR: writes the demo installation into OUTDIR. The same bytes on
// every run.
// dvdemo --province-plan FILE: writes the game's fixed province table (a C++
// source) from the geography the map pictures are painted from.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <tuple>

#include "dvdemo/demo.h"
#include "dvdemo/world_map.h"

namespace demo {

namespace {
// Gathers build steps in one shared list and runs them against a single Writer rooted at the
// output directory. Registrar objects add entries, which must happen before main sorts the list.
// Each step then hands whole files to the Writer, which creates the parent directories first. An
// exception from a step ends the run with status 1, leaving files already written in place.
struct Entry {
  int order;
  std::string name;
  Step step;
};
// The function-local static is built on first use, so a Registrar constructed before main finds a
// usable list whatever the initialisation order between source files.
std::vector<Entry>& steps() {
  static std::vector<Entry> s;
  return s;
}

void make_dirs(const std::string& path) {
  // Starting at 1 skips a leading slash. For "out/UI/A.PCX" this makes "out", then "out/UI"; the
  // part after the last slash is left for fopen.
  for (size_t i = 1; i < path.size(); ++i) {
    if (path[i] == '/') {
      std::string d = path.substr(0, i);
      if (::mkdir(d.c_str(), 0755) != 0 && errno != EEXIST) throw std::runtime_error("cannot create " + d);
    }
  }
}
}  // namespace

Registrar::Registrar(int order, const char* name, Step step) { steps().push_back({order, name, std::move(step)}); }

void Writer::file(const std::string& name, const void* data, size_t size) {
  std::string p = path(name);
  make_dirs(p);
  FILE* f = std::fopen(p.c_str(), "wb");
  if (!f) throw std::runtime_error("cannot write " + p);
  bool ok = std::fwrite(data, 1, size, f) == size;
  // fclose comes first in the expression so that the file is closed even after a short write;
  // buffered data may also fail only here.
  ok = std::fclose(f) == 0 && ok;
  if (!ok) throw std::runtime_error("cannot write " + p);
}

}  // namespace demo

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--province-plan") == 0) {
    const std::string src = ProvincePlanSource(Geography());
    FILE* f = std::fopen(argv[2], "wb");
    const bool ok = f && std::fwrite(src.data(), 1, src.size(), f) == src.size();
    // The null test must precede fclose, and !ok comes last so that a failed write still closes
    // the file.
    if (!f || std::fclose(f) != 0 || !ok) {
      std::fprintf(stderr, "dvdemo: cannot write %s\n", argv[2]);
      return 1;
    }
    return 0;
  }
  if (argc != 2) {
    std::fprintf(stderr, "usage: dvdemo OUTDIR | dvdemo --province-plan FILE\n");
    return 2;
  }
  // Trailing slashes are dropped, so "out//" becomes "out", but a lone "/" is kept.
  std::string root = argv[1];
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  auto& s = demo::steps();
  // Registration order can vary with linking, so steps run by number, then by name.
  std::sort(s.begin(), s.end(),
            [](const auto& a, const auto& b) { return std::tie(a.order, a.name) < std::tie(b.order, b.name); });
  try {
    ::mkdir(root.c_str(), 0755);
    demo::Writer w(root);
    for (auto& e : s) e.step(w);
  } catch (const std::exception& ex) {
    std::fprintf(stderr, "dvdemo: %s\n", ex.what());
    return 1;
  }
  return 0;
}
