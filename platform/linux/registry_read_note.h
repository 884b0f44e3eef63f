// The registry files that reads have looked at, each as it was when first read (or that it
// could not be opened), so that a later look tells whether any has changed since: the menu's
// own hives and the Wine prefixes' registry files alike. Internal to the Linux layer.
#pragma once
#include <sys/stat.h>

#include <string>

namespace platform::linux_detail {

// A read of the file at the host path, whose status is `st`; null when it could not be
// opened (then its status is looked up here, or it counts as missing). The first read of a
// file since the note started is the one kept.
void NoteRegistryFileRead(const std::string& nativePath, const struct stat* st);

// Forgets every file noted.
void StartRegistryFileNote();

// Whether a noted file is now not as it was read: changed, replaced, gone or come.
bool NotedRegistryFilesChanged();

}  // namespace platform::linux_detail
