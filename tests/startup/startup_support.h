// What the start-up tests share: the maker's answers and what the maker's server saw.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "internet/update_list.h"
#include "tests/internet/maker_server.h"
#include "tools/publish_updates/update_list_writer.h"

// An update list with one record for this build of the program at the given version.
inline std::string UpdateListAt(std::int32_t version) {
    return BuildUpdateList({{ThisProductNumber(), version, 1000, std::string(32, '0'), "", ""}});
}

// The paths of the GET requests the server received, in order (https arrives through a
// tunnel, which the server logs on its own).
inline std::vector<std::string> GetPaths(const MakerServer& server) {
    std::vector<std::string> paths;
    for (const RecordedRequest& r : server.Requests()) {
        if (r.method == "GET") {
            paths.push_back(r.path);
        }
    }
    return paths;
}
