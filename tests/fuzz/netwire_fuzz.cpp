// libFuzzer target: datagrams of any shape, the transport's own types
// included, into the transport and delivery layers of a host, a joiner and
// the online service's kind (tests/net/datagram_feed.h).
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "../net/datagram_feed.h"

namespace {
// The folder received files would go to; it goes when the run ends (a crash
// leaves it for a look).
std::string& folder() {
  static std::string dir;
  return dir;
}
void remove_folder() {
  std::error_code ec;
  if (!folder().empty()) std::filesystem::remove_all(folder(), ec);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (folder().empty()) {
    char tmpl[] = "/tmp/dvnetfuzz.XXXXXX";
    if (!::mkdtemp(tmpl)) std::abort();
    folder() = tmpl;
    std::atexit(remove_folder);
  }
  netfeed::FeedDatagrams(data, size, folder());
  return 0;
}
