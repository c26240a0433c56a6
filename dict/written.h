#pragma once
// What a writer of an output returns: its bytes are written, or the file
// failed (its error names the cause), or it refuses: it found on its way
// that this output must not exist, and says why. A refusal puts nothing in
// place.

#include <optional>
#include <string>
#include <utility>

namespace px {

class Written {
 public:
  Written(bool ok) : ok_(ok) {}  // NOLINT: a writer's plain true or false
  static Written Refused(std::string why) {
    Written refused(false);
    refused.refusal_ = std::move(why);
    return refused;
  }
  bool Ok() const { return ok_; }
  explicit operator bool() const { return ok_; }
  const std::optional<std::string>& Refusal() const { return refusal_; }

 private:
  bool ok_;
  std::optional<std::string> refusal_;
};

}  // namespace px
