// Starting a program detached, by an argument vector and never through a shell. Internal to
// the Linux layer; paths here are host paths.
#pragma once
#include <string>
#include <vector>

namespace platform::linux_detail {

// The absolute path of an executable program: a name without "/" is looked up in $PATH.
// Empty when there is no such executable file.
std::string ResolveProgram(const std::string& program);

// Starts `program` (a host path, not looked up) with the argument vector `args` (args[0] is
// what the program sees as its own name), in `directory` when it is not empty, in a session
// of its own, and returns without waiting for it. `environment` ("NAME=value" each) is set
// on top of this process's environment. 0 on success, else the errno of the failure (a
// missing program, a folder that cannot be entered, no resources).
int SpawnDetached(const std::string& program, const std::vector<std::string>& args,
                  const std::string& directory, const std::vector<std::string>& environment = {});

}  // namespace platform::linux_detail
