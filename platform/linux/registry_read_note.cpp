/*
 * Remembers, for each host path, the identity a registry file had when first read since the note
 * started, or that it was missing, under one mutex; a later check stats each path again and
 * compares.
 */
#include "platform/linux/registry_read_note.h"

#include <map>
#include <mutex>
#include <optional>

#include "platform/linux/file_cache.h"

namespace platform::linux_detail {

namespace {

// Nothing: there was no file to read.
using Seen = std::optional<FileIdentity>;

struct Note {
    std::mutex mutex;
    std::map<std::string, Seen> files;
};

Note& TheNote() {
    static Note note;
    return note;
}

Seen SeenNow(const std::string& nativePath) {
    struct stat st {};
    // A failed stat, whatever the reason, counts as no file.
    if (stat(nativePath.c_str(), &st) != 0) {
        return std::nullopt;
    }
    return IdentityOf(st);
}

}  // namespace

void NoteRegistryFileRead(const std::string& nativePath, const struct stat* st) {
    Note& note = TheNote();
    const std::lock_guard<std::mutex> lock(note.mutex);
    if (note.files.find(nativePath) == note.files.end()) {
        note.files.emplace(nativePath, st != nullptr ? Seen(IdentityOf(*st)) : SeenNow(nativePath));
    }
}

void StartRegistryFileNote() {
    Note& note = TheNote();
    const std::lock_guard<std::mutex> lock(note.mutex);
    note.files.clear();
}

bool NotedRegistryFilesChanged() {
    Note& note = TheNote();
    const std::lock_guard<std::mutex> lock(note.mutex);
    for (const auto& [path, seen] : note.files) {
        // Missing and present never compare equal; a file missing both times counts as unchanged.
        if (SeenNow(path) != seen) {
            return true;
        }
    }
    return false;
}

}  // namespace platform::linux_detail
