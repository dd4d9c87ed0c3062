// libFuzzer target: datagrams of any shape, the transport's own types
// included, into the transport and delivery layers of a host, a joiner and
// the online service's kind (tests/net/datagram_feed.h).
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "../net/datagram_feed.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::string folder;
  if (folder.empty()) {
    char tmpl[] = "/tmp/dvnetfuzz.XXXXXX";
    if (!::mkdtemp(tmpl)) std::abort();
    folder = tmpl;
  }
  netfeed::FeedDatagrams(data, size, folder);
  return 0;
}
