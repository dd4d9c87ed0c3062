// The demo installation: every file is made here by our own code. Steps run
// in (order, name) order, each writing its files through the writer.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace demo {

class Writer {
 public:
  explicit Writer(std::string root) : root_(std::move(root)) {}
  const std::string& root() const { return root_; }
  // Writes a file under the installation folder (name with '/' separators),
  // creating its folders.
  void file(const std::string& name, const void* data, size_t size);
  void file(const std::string& name, const std::vector<uint8_t>& data) { file(name, data.data(), data.size()); }
  void text(const std::string& name, const std::string& s) { file(name, s.data(), s.size()); }
  // The full path of a name under the installation folder.
  std::string path(const std::string& name) const { return root_ + "/" + name; }

 private:
  std::string root_;
};

using Step = std::function<void(Writer&)>;
struct Registrar {
  Registrar(int order, const char* name, Step step);
};

}  // namespace demo

#define DV_DEMO_CAT2(a, b) a##b
#define DV_DEMO_CAT(a, b) DV_DEMO_CAT2(a, b)
// DV_DEMO_STEP(order, "name") { ... uses `w` ... }
// The step's names are numbered by __COUNTER__, which stays unique when
// several generator files are compiled as one unit.
#define DV_DEMO_STEP(order, name) DV_DEMO_STEP_N(order, name, __COUNTER__)
#define DV_DEMO_STEP_N(order, name, n)                                                           \
  static void DV_DEMO_CAT(demo_step_, n)(demo::Writer & w);                                      \
  static demo::Registrar DV_DEMO_CAT(demo_reg_, n)(order, name, DV_DEMO_CAT(demo_step_, n));     \
  static void DV_DEMO_CAT(demo_step_, n)(demo::Writer & w)
