// A process's figures from /proc: its status fields (sizes in KiB).
#pragma once
#include <sys/types.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

inline std::string ReadWholeFile(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline double StatusField(const std::string& status, const std::string& name) {
    const std::size_t at = status.find(name + ":");
    return at == std::string::npos ? 0 : std::atof(status.c_str() + at + name.size() + 1);
}

// The resident size now and at its peak, and the anonymous (the process's own, not file-backed)
// part of the resident size now, in KiB.
inline double ResidentKiB(pid_t pid) {
    return StatusField(ReadWholeFile("/proc/" + std::to_string(pid) + "/status"), "VmRSS");
}
inline double PeakResidentKiB(pid_t pid) {
    return StatusField(ReadWholeFile("/proc/" + std::to_string(pid) + "/status"), "VmHWM");
}
inline double AnonymousResidentKiB(pid_t pid) {
    return StatusField(ReadWholeFile("/proc/" + std::to_string(pid) + "/status"), "RssAnon");
}
