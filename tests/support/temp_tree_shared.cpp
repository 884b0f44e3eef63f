// The parts of the temporary tree that are the same on every host.
#include <cstdlib>

#include "platform/paths.h"
#include "tests/support/temp_tree.h"

namespace {
const char* const kProxyNames[7] = {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy",
                                    "ALL_PROXY",  "no_proxy",    "NO_PROXY"};
// Nothing listens on port 1 of loopback: a connection is refused at once.
const char kRefusingProxy[] = "http://127.0.0.1:1";
}  // namespace

void TempTreeTest::RefuseOutsideRequests() {
    const char* proxy = std::getenv("https_proxy");
    if (proxy == nullptr || std::string(proxy).rfind("http://127.0.0.1:", 0) != 0) {
        for (const char* name : kProxyNames) {
            UnsetEnv(name);
        }
        SetEnv("http_proxy", kRefusingProxy);
        SetEnv("https_proxy", kRefusingProxy);
    }
}

void TempTreeTest::SetEnv(const char* name, const std::string& value) {
    env_.Set(name, value);
}

void TempTreeTest::UnsetEnv(const char* name) {
    env_.Unset(name);
}

std::string TempTreeTest::Module(const std::string& relative) const {
    return platform::ToModulePath(Native(relative));
}
