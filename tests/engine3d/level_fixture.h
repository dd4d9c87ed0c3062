// A temporary installation with the memory pool, the picture and "ANT"
// resource types, the demo textures, and helpers to write and enter WAD
// levels.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "engine3d/level.h"
#include "engine3d/textures.h"
#include "levelmaker/levelmaker.h"
#include "platform/log.h"
#include "platform/mem.h"
#include "platform/picture.h"
#include "testkit/testkit.h"

class LevelFixture : public testkit::TempInstall {
 protected:
  void SetUp() override {
    TempInstall::SetUp();
    MemInit(4098, 3072, 14000, 0);
    install_picture_type();
    install_ant_resource_type();
    dv::reset_texture_cache();
    set_panorama_list(nullptr);
    ASSERT_EQ(testkit::run("cp -r '" + testkit::demo_dir() + "/TEXTURES' '" + dir_ + "/'"), 0);
    ASSERT_EQ(testkit::run("mkdir -p '" + dir_ + "/wads'"), 0);
  }
  void TearDown() override {
    free_level();
    MemShutdown();
    TempInstall::TearDown();
  }
  // Writes bytes as "wads/<name>" and returns the game's name for it.
  // The file is replaced, not rewritten in place, so that a stream the file
  // cache still holds never sees the new bytes behind its old buffer.
  std::string put_wad(const std::string& name, const std::vector<uint8_t>& bytes) {
    testkit::write_file(path("wads/" + name + ".new"), bytes);
    std::rename(path("wads/" + name + ".new").c_str(), path("wads/" + name).c_str());
    return "wads\\" + name;
  }
  // Enters the level; the fatal text, or "" when it loaded.
  std::string enter(const std::string& game_name) {
    try {
      enter_level(game_name.c_str(), 0);
    } catch (const dv::FatalError& e) {
      return e.what();
    }
    return "";
  }
};

// A small level of two rooms joined by a door, with a grate window: every
// record kind, and two-sided lines with and without a see-through middle.
inline levelmaker::RawLevel two_rooms() {
  levelmaker::Maker m;
  levelmaker::SectorDef a;
  a.sector.tag = 3;
  const int s0 = m.add_sector(a);
  levelmaker::SectorDef b;
  b.sector.floor = 16;
  b.sector.light = 128;
  b.sector.tag = 5;
  const int s1 = m.add_sector(b);
  levelmaker::SectorDef d;
  d.sector.ceiling = 16;
  d.back_rank = 1;
  d.wall = "DUNGC101";
  const int s2 = m.add_sector(d);
  levelmaker::SectorDef g;
  const int s3 = m.add_sector(g);
  m.rect(s0, 0, 0, 256, 256);
  m.rect(s2, 256, 64, 272, 192);
  m.rect(s1, 272, 0, 512, 256);
  m.rect(s3, 96, 256, 160, 272);
  m.rect(s0, 0, 272, 256, 400);
  m.line(256, 64, 256, 192, {1, 0, 0, "", "", ""});
  m.line(96, 256, 160, 256, {0, 0, 1, "GRATE01", "", ""});
  m.thing(64, 64, 90, 1);
  m.thing(400, 128, 180, 2);
  return m.build();
}
