// An installation with a memory pool, pictures written as PCX files and a
// string table, for the tests of regions, menus and panels.
#pragma once
#include <sys/stat.h>

#include <cctype>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/filecache.h"
#include "platform/input.h"
#include "platform/mem.h"
#include "ui/bitmap.h"
#include "platform/resfile.h"
#include "platform/strtable.h"
#include "testkit/testkit.h"
#include "ui/menu.h"
#include "ui/panels.h"

namespace menutest {

// Pictures by upper-case name, as bitmaps.
inline std::map<std::string, dv::Bitmap>& test_pictures() {
  static std::map<std::string, dv::Bitmap> m;
  return m;
}
inline std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}
// The picture type of the resource table for these tests: the bitmap put
// under that name, as a resource block.
inline MemHandle load_test_picture(const char* name, int, int, int, int) {
  auto it = test_pictures().find(upper(name));
  if (it == test_pictures().end()) return -2;
  const size_t n = sizeof(BitmapHeader) + static_cast<size_t>(it->second.width()) * it->second.height();
  MemHandle h = MemAlloc(static_cast<int32_t>(n));
  if (h < 0) return -1;
  std::memcpy(MemDeref(h), it->second.header(), n);
  return h;
}

class UiInstall : public testkit::TempInstall {
 protected:
  void SetUp() override {
    testkit::TempInstall::SetUp();
    CloseCachedFiles();
    InitFileCache();
    dv::reset_res_registry();
    dv::set_picture_loader(load_test_picture);
    dv::reset_string_table();
    MemInit(4098, 3072, 14000, 0);
    put_texts({});
    dv::reset_ui_state();
    clear_keys();
    iMouseButton = fMouseClick = 0;
    fill_back_buffer(0);
  }
  void TearDown() override {
    dv::reset_ui_state();
    test_pictures().clear();
    MemShutdown();
    CloseCachedFiles();
    dv::reset_res_registry();
    dv::set_picture_loader(nullptr);
    dv::reset_string_table();
    testkit::TempInstall::TearDown();
  }
  void mkdirs(const std::string& name) {
    for (size_t slash = name.find('/'); slash != std::string::npos; slash = name.find('/', slash + 1))
      ::mkdir(path(name.substr(0, slash)).c_str(), 0755);
  }
  // A w x h picture under "UI/": colour `left` in its left half, `right` in
  // its right half.
  void put_picture(const std::string& game_name, int w, int h, uint8_t left, uint8_t right) {
    std::string name = game_name;
    for (char& c : name)
      if (c == '\\') c = '/';
    mkdirs(name);
    std::vector<uint8_t> px(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) px[static_cast<size_t>(y) * w + x] = x < w / 2 ? left : right;
    ASSERT_TRUE(host::write_pcx8(path(name), px.data(), w, h, w, Palette));
    dv::Bitmap b(w, h);
    std::memcpy(b.pixels(), px.data(), px.size());
    test_pictures()[upper(game_name)] = b;
  }
  void put_picture(const std::string& game_name, int w, int h, uint8_t colour) {
    put_picture(game_name, w, h, colour, colour);
  }
  // Writes "strdat.dat" with these texts.
  void put_texts(const std::map<int, std::string>& texts) {
    std::vector<uint8_t> bytes;
    std::string why;
    ASSERT_TRUE(dv::build_strdat(texts, "test texts", bytes, &why)) << why;
    testkit::write_file(path("strdat.dat"), bytes);
    dv::reset_string_table();
  }
};

}  // namespace menutest
