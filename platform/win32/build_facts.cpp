/*
 * Reports the build as Windows for callers that need to know the platform.
 */
#include "platform/build_facts.h"

namespace platform {

Build ThisBuild() {
    return Build::Windows;
}

}  // namespace platform
