// The slot a subsystem's interface is reached through: the installed
// implementation, or the null one when none (or nullptr) is installed.
// Only the shell installs real implementations; tests install recorders.
#pragma once

namespace dv {

template <class Interface, class Null>
class ServiceSlot {
 public:
  Interface& get() { return current_ ? *current_ : null_; }
  bool installed() const { return current_ != nullptr; }
  // Installs `impl` (not owned; it must outlive its use); nullptr puts the
  // null implementation back. Returns the one installed before (nullptr
  // for the null one).
  Interface* install(Interface* impl) {
    Interface* before = current_;
    current_ = impl;
    return before;
  }

 private:
  Null null_;
  Interface* current_ = nullptr;
};

}  // namespace dv
