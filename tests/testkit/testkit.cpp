/*
 * Gives tests throwaway installations, file and shell helpers, picture comparison and private port
 * ranges. The fixture makes a temporary folder, points the program at it and clears global state,
 * then undoes the setup and deletes the folder after the test. Demo files come from copying a
 * prepared installation or running the generator. Pictures are decoded to tightly packed palette
 * indices so that two frames can be compared byte by byte. Port ranges are shared out between
 * concurrent test processes through lock files.
 */
#include "testkit/testkit.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/app.h"
#include "platform/display.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/paths.h"
#include "platform/picture.h"
#include "platform/services/services.h"
#ifndef DV_TESTKIT_PLATFORM
#include "shell/app.h"
#endif

namespace testkit {

std::string demo_dir() {
  // An empty DV_TEST_DEMO counts as unset: the fixtures copy "<demo>/." and
  // an empty folder would make that the whole file system.
  const char* d = std::getenv("DV_TEST_DEMO");
  return d && *d ? d : std::string(DV_TEST_BIN_DIR) + "/../testdemo";
}
std::string bin(const std::string& name) { return std::string(DV_TEST_BIN_DIR) + "/" + name; }
std::string source_dir() { return DV_TEST_SOURCE_DIR; }

// A file that can't be opened and an empty one both give an empty vector, which is why
// copy_from_demo treats empty data as a missing file.
std::vector<uint8_t> read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
std::string read_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}
void write_file(const std::string& path, const std::string& data) {
  std::ofstream out(path, std::ios::binary);
  out << data;
}
void write_file(const std::string& path, const std::vector<uint8_t>& data) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

int run(const std::string& command, std::string* out) {
  std::string cmd = command + " 2>&1";
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return -1;
  std::string text;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) text.append(buf, n);
  int status = ::pclose(p);
  if (out) *out = text;
  // A command ended by a signal has no exit code, so it gives -1, the same as a failed popen; the
  // output collected up to then is still handed over.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void TempInstall::SetUp() {
  char tmpl[] = "/tmp/dvtest.XXXXXX";
  ASSERT_NE(::mkdtemp(tmpl), nullptr);
  dir_ = tmpl;
  dv::set_install_dir(dir_);
  dv::set_cd_dir("");
  host::select_backend(true);
  dv::set_fatal_throws(true);
  dv::reset_log_state();
#ifdef DV_TESTKIT_PLATFORM
  // Built on the platform layer alone (see tests/CMakeLists.txt).
  dv::reset_app_globals();
  dv::reset_display_state();
  dv::reset_input_state();
  reset_services();
#else
  dv::reset_app_state();
#endif
}

void TearDown_remove(const std::string& dir) {
  std::string cmd = "rm -rf '" + dir + "'";
  if (std::system(cmd.c_str()) != 0) std::fprintf(stderr, "could not remove %s\n", dir.c_str());
}

// A failed ASSERT returns from this helper only, so the calling test goes on unless it checks for
// the failure itself.
void TempInstall::copy_from_demo(const std::vector<std::string>& names) {
  for (const auto& n : names) {
    auto data = read_file(demo_dir() + "/" + n);
    ASSERT_FALSE(data.empty()) << "demo file missing: " << n;
    auto slash = n.rfind('/');
    if (slash != std::string::npos) {
      ASSERT_EQ(run("mkdir -p '" + dir_ + "/" + n.substr(0, slash) + "'"), 0);
    }
    write_file(dir_ + "/" + n, data);
  }
}

void TempInstall::TearDown() {
  // Recorders a test installed go out of scope with it.
  reset_services();
  dv::set_fatal_throws(false);
  dv::set_install_dir(".");
  // dir_ stays empty when mkdtemp failed in SetUp, and then there is nothing to remove.
  if (!dir_.empty()) TearDown_remove(dir_);
}

bool install_demo(const std::string& dir) {
  // ctest's set-up writes an untouched installation once; copying it gives the
  // same files as running the generator (which is deterministic) at a small
  // part of the cost. Run alone, a test program generates its own.
  const char* pristine = std::getenv("DV_PRISTINE_DEMO");
  if (pristine && *pristine && ::access((std::string(pristine) + "/dvsetup.cfg").c_str(), R_OK) == 0)
    return run("cp -R '" + std::string(pristine) + "/.' '" + dir + "'") == 0;
  return run(bin("dvdemo") + " " + dir) == 0;
}

// mkdtemp fills in the X's inside tmpl itself, so the result is copied to dir before tmpl goes
// away. Deleting the folder is left to the caller.
std::string fresh_demo(const std::string& tag) {
  std::string tmpl = "/tmp/" + tag + ".XXXXXX";
  const char* made = ::mkdtemp(tmpl.data());
  EXPECT_NE(made, nullptr);
  const std::string dir = made ? made : "";
  EXPECT_TRUE(made && install_demo(dir));
  return dir;
}

std::vector<uint8_t> picture_pixels(const std::string& file, int* width, int* height) {
  const std::vector<uint8_t> pcx = read_file(file);
  PcxInfo info;
  // A PCX file has a 128-byte header in front and a 769-byte palette block at the end; the size
  // check keeps the subtraction below from wrapping around.
  if (pcx.size() < 128 + 769 || pcx_read_header(pcx, info) != PICTURE_OK) return {};
  std::vector<uint8_t> px(static_cast<size_t>(info.bytes_per_line) * info.height);
  if (pcx_decode(std::span<const uint8_t>(pcx).subspan(128, pcx.size() - 128 - 769), info, false, px.data()) !=
      PICTURE_OK)
    return {};
  std::vector<uint8_t> out;
  // Rows are stored bytes_per_line apart, which may exceed the width. With a width of 5 and 6
  // bytes per line, the sixth byte of each row is padding and is dropped.
  for (int y = 0; y < info.height; ++y)
    out.insert(out.end(), px.begin() + y * info.bytes_per_line, px.begin() + y * info.bytes_per_line + info.width);
  if (width) *width = info.width;
  if (height) *height = info.height;
  return out;
}

// x1 and y1 are exclusive, and both pictures must be 640 wide with at least y1 rows. Check
// frame_pixels for an empty result before passing it here.
int differing(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) n += a[y * 640 + x] != b[y * 640 + x];
  return n;
}

std::vector<uint8_t> frame_pixels(const std::string& file) {
  int w = 0, h = 0;
  std::vector<uint8_t> px = picture_pixels(file, &w, &h);
  // A failed decode leaves w and h at 0, so this test catches it as well as a wrong size.
  if (w != 640 || h != 480) return {};
  return px;
}

}  // namespace testkit

namespace testkit {
namespace {
// Binding to INADDR_ANY also fails when the UDP port is taken on just one local address. The probe
// socket is closed again, so the answer holds only for that moment.
bool port_free(uint16_t port) {
  const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(port);
  sa.sin_addr.s_addr = htonl(INADDR_ANY);
  const bool ok = ::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0;
  ::close(fd);
  return ok;
}

uint16_t claim_port_block() {
  // Blocks of 32 ports from 20000 up to the kernel's first ephemeral port.
  constexpr int kFirst = 20000, kSize = 32, kBlocks = (32768 - kFirst) / kSize;
  const std::string dir = "/tmp/dv-test-ports";
  ::mkdir(dir.c_str(), 0777);
  // Starting at a block chosen by process id spreads parallel tests out. With 399 blocks, pid 1000
  // starts at block 202, port 26464, and the search wraps around to try the rest.
  const int start = static_cast<int>(::getpid() % kBlocks);
  for (int k = 0; k < kBlocks; ++k) {
    const int first = kFirst + ((start + k) % kBlocks) * kSize;
    const std::string lock = dir + "/" + std::to_string(first);
    // O_CLOEXEC keeps programs started by the test from inheriting the descriptor, which would
    // hold the lock after the test has ended.
    const int fd = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) continue;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      ::close(fd);
      continue;
    }
    // The lock only keeps out processes that use this scheme, so each port is also probed for use
    // by other programs.
    bool free = true;
    for (int p = 0; p < kSize && free; ++p) free = port_free(static_cast<uint16_t>(first + p));
    if (!free) {
      ::close(fd);
      continue;
    }
    // The descriptor stays open, and the lock held, until the process ends.
    return static_cast<uint16_t>(first);
  }
  // 0 means that no block could be claimed.
  return 0;
}
}  // namespace

// The claim runs once per process and later calls return the same block, or the same 0 if it
// failed.
uint16_t port_block() {
  static const uint16_t first = claim_port_block();
  return first;
}
}  // namespace testkit
