// Environment variables changed for a while: Restore (or the end of the object) puts back
// every variable as it was before its first change here.
#pragma once
#include <string>
#include <vector>

namespace platform {

class EnvironmentChanges {
  public:
    EnvironmentChanges() = default;
    EnvironmentChanges(const EnvironmentChanges&) = delete;
    EnvironmentChanges& operator=(const EnvironmentChanges&) = delete;
    ~EnvironmentChanges() { Restore(); }

    void Set(const char* name, const std::string& value);
    void Unset(const char* name);
    // Back to how it was, last change first; the object can then be used again.
    void Restore();

  private:
    void Remember(const char* name);

    struct Saved {
        std::string name;
        bool had = false;
        std::string value;
    };
    std::vector<Saved> saved_;
};

}  // namespace platform
