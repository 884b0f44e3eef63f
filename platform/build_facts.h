// Which build of the program this is, for what differs between the builds beyond the platform
// calls themselves (the update list knows each build under a product number of its own, and
// offers each its own setup).
#pragma once

namespace platform {

enum class Build { Windows, Linux };

// This build: the Windows build on platform/win32 or the Linux build on platform/linux.
Build ThisBuild();

}  // namespace platform
