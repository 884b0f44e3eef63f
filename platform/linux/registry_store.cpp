// The registry calls over hive files: every call reads the hive as it is now (the sections of
// the key it names, through an index of the file kept while the file stays the same), and every
// change replaces the file atomically under a lock, so that neither a crash nor a second process
// can lose a hive. A change edits only its own lines of the file; the rest stays byte for byte.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <new>

#include "platform/common/copy_out.h"
#include "platform/common/live_handles.h"
#include "platform/common/names_without_case.h"
#include "platform/common/utf16.h"
#include "platform/file_io.h"
#include "platform/linux/desktop/autostart.h"
#include "platform/linux/file_reading.h"
#include "platform/linux/hive/hive_edit.h"
#include "platform/linux/hive/hive_parse.h"
#include "platform/linux/hive/hive_read.h"
#include "platform/linux/hive/hive_write.h"
#include "platform/linux/registry_read_note.h"
#include "platform/linux/wine/registry_layers.h"
#include "platform/linux/xdg_dirs.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "platform/text.h"

namespace platform {

namespace {

using common::NamesEqual;
using linux_detail::HiveFileKind;
using linux_detail::HiveKey;
using linux_detail::HiveValue;
using linux_detail::IsTextType;

struct Root {
    std::uint32_t number;
    const char* fileName;  // also the root's name inside the file
};

constexpr std::array<Root, 6> kRoots = {{
    {0x80000000u, "HKEY_CLASSES_ROOT"},
    {0x80000001u, "HKEY_CURRENT_USER"},
    {0x80000002u, "HKEY_LOCAL_MACHINE"},
    {0x80000003u, "HKEY_USERS"},
    {0x80000005u, "HKEY_CURRENT_CONFIG"},
    {0x80000006u, "HKEY_DYN_DATA"},
}};

constexpr std::array<std::string_view, 5> kRunPath = {"SOFTWARE", "Microsoft", "Windows",
                                                      "CurrentVersion", "Run"};

// What a handle stands for.
struct KeyRef {
    const Root* root = nullptr;
    std::vector<std::string> path;
    REGSAM access = 0;
    bool predefined = false;
};

struct OpenKey {
    KeyRef ref;
};

common::LiveHandles<OpenKey>& Handles() {
    static common::LiveHandles<OpenKey> handles;
    return handles;
}

LONG Resolve(HKEY key, KeyRef& out) {
    for (const Root& r : kRoots) {
        if (key == PredefinedKey(r.number)) {
            out = KeyRef{&r, {}, KEY_ALL_ACCESS, true};
            return ERROR_SUCCESS;
        }
    }
    OpenKey open;
    if (!Handles().CopyOf(key, open)) {
        return ERROR_INVALID_HANDLE;
    }
    out = std::move(open.ref);
    return ERROR_SUCCESS;
}

// As Resolve, for a call that needs the given right on the handle.
LONG ResolveFor(HKEY key, REGSAM needed, KeyRef& out) {
    const LONG s = Resolve(key, out);
    if (s != ERROR_SUCCESS) {
        return s;
    }
    return (out.access & needed) == needed ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

HKEY NewHandle(KeyRef ref) {
    auto* open = new OpenKey{std::move(ref)};
    open->ref.predefined = false;
    Handles().Add(open);
    return reinterpret_cast<HKEY>(open);
}

// The levels of a sub-key path. Key names hold no control characters: a hive file could not
// keep them.
bool SplitSubKey(const char* subKey, std::vector<std::string>& levels) {
    if (subKey == nullptr) {
        return true;
    }
    std::string_view rest(subKey);
    while (!rest.empty()) {
        const std::size_t cut = rest.find('\\');
        const std::string_view level = rest.substr(0, cut);
        for (char c : level) {
            if (static_cast<unsigned char>(c) < 0x20) {
                return false;
            }
        }
        if (!level.empty()) {
            levels.emplace_back(level);
        }
        if (cut == std::string_view::npos) {
            break;
        }
        rest.remove_prefix(cut + 1);
    }
    return levels.size() <= linux_detail::kMaxKeyDepth;
}

bool IsRunKeyOrAbove(const KeyRef& ref) {
    if (ref.root->number != 0x80000001u || ref.path.size() > kRunPath.size()) {
        return false;
    }
    for (std::size_t k = 0; k < ref.path.size(); ++k) {
        if (!NamesEqual(ref.path[k], kRunPath[k])) {
            return false;
        }
    }
    return true;
}

bool IsRunKey(const KeyRef& ref) {
    return ref.path.size() == kRunPath.size() && IsRunKeyOrAbove(ref);
}

std::string HiveFolder() {
    return linux_detail::DataHome() + "/VelorinMenu/registry";
}

std::string HivePath(const Root& root) {
    return HiveFolder() + "/" + root.fileName + ".reg";
}

struct Hive {
    HiveKey root;
    // False when the file exists but could not be read, or is not a hive: it is then read
    // as empty and never replaced, so that nothing in it is lost.
    bool writable = true;
    // For a change: the file's text when it holds keys. A change edits only its own lines in
    // it; every other line stays as it was.
    std::string text;
};

// The hive as its file is now: missing is empty; unreadable, foreign or refused is empty and
// kept. Running out of memory on the way counts as unreadable, whatever the file holds.
HiveFileKind ParseBytes(const Root& root, linux_detail::WholeFile got, const std::string& bytes,
                        Hive& hive) {
    const HiveFileKind kind = got == linux_detail::WholeFile::Read
                                  ? linux_detail::ParseHive(bytes, root.fileName, hive.root)
                                  : HiveFileKind::Empty;
    hive.writable = got == linux_detail::WholeFile::Missing ||
                    (got == linux_detail::WholeFile::Read &&
                     (kind == HiveFileKind::Empty || kind == HiveFileKind::Regedit));
    return kind;
}

// A hive that could not be had at all: empty, and never written over.
void Unusable(Hive& hive) {
    hive.root = HiveKey();
    hive.text.clear();
    hive.writable = false;
}

// For a change to the hive (under the lock).
void LoadHive(const Root& root, Hive& hive) {
    try {
        std::string bytes;
        const linux_detail::WholeFile got =
            linux_detail::ReadWholeFile(HivePath(root), linux_detail::kMaxHiveSize, bytes);
        if (ParseBytes(root, got, bytes, hive) == HiveFileKind::Regedit) {
            hive.text = std::move(bytes);
        }
    } catch (const std::bad_alloc&) {
        Unusable(hive);
    }
}

// The key a handle stands for, and its value named `name` when that is not null, as the
// menu's own hive file is now.
linux_detail::HiveLookup Read(const KeyRef& ref, const std::string* name) {
    return linux_detail::ReadFromHive(HivePath(*ref.root), ref.root->fileName, ref.path, name);
}

constexpr std::uint32_t kCurrentUser = 0x80000001u;
constexpr std::uint32_t kLocalMachine = 0x80000002u;

// What a read through the layers found, and the prefix it came from (empty: the own hive).
using LayeredLookup = linux_detail::PrefixRegistryLookup;

// As Read, and where the own hive has not got it, the known Wine prefixes' registries below
// it. The first layer that has the value wins; a key exists when any layer has it.
LayeredLookup ReadLayered(const KeyRef& ref, const std::string* name) {
    LayeredLookup out{Read(ref, name), {}};
    const std::uint32_t root = ref.root->number;
    const bool wanted = name == nullptr ? out.found.keyFound : out.found.valueFound;
    if (wanted || (root != kLocalMachine && root != kCurrentUser)) {
        return out;
    }
    LayeredLookup below = linux_detail::ReadFromWinePrefixes(root == kLocalMachine, ref.path, name);
    if (!below.prefix.empty()) {
        return below;
    }
    out.found.keyFound = out.found.keyFound || below.found.keyFound;
    return out;
}

// The value's data as RegQueryValueExA hands it out; a prefix's drive path as a host path.
std::string QueriedData(const HiveValue& v, const std::string& prefix) {
    std::string bytes = IsTextType(v.type) ? common::Utf16LeToUtf8(v.data) : v.data;
    if (!prefix.empty() && (v.type == REG_SZ || v.type == REG_EXPAND_SZ)) {
        bytes = linux_detail::DrivePathOfPrefixAsHostPath(prefix, bytes);
    }
    return bytes;
}

// Writes the changed hive: a file of keys through `edit` on its own text, a missing or empty
// one whole from the tree.
template <class Edit>
LONG SaveHive(const Root& root, Hive& hive, Edit edit) {
    if (!hive.writable) {
        return ERROR_ACCESS_DENIED;
    }
    try {
        std::string text = std::move(hive.text);
        if (text.empty()) {
            text = linux_detail::WriteHive(hive.root, root.fileName);
        } else if (!edit(text)) {
            return ERROR_ACCESS_DENIED;
        }
        return ReplaceFileAtomically(ToModulePath(HivePath(root)), text) ? ERROR_SUCCESS
                                                                         : ERROR_ACCESS_DENIED;
    } catch (const std::bad_alloc&) {
        return ERROR_ACCESS_DENIED;
    }
}

// Holds the registry folder's lock for one read-modify-write, against other processes.
class HiveLock {
  public:
    HiveLock() {
        const std::string folder = HiveFolder();
        if (linux_detail::MakePrivateDirs(folder)) {
            fd_ =
                open((folder + "/.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
            if (fd_ >= 0) {
                while (flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
                }
            }
        }
    }
    ~HiveLock() {
        if (fd_ >= 0) {
            close(fd_);
        }
    }
    HiveLock(const HiveLock&) = delete;
    HiveLock& operator=(const HiveLock&) = delete;

  private:
    int fd_ = -1;
};

// The key a handle stands for in a hive read for a change; keys on the way to the Run key
// always exist, as on Windows, and are made when `createRunKey`.
HiveKey* FindKey(const KeyRef& ref, Hive& hive, bool createRunKey) {
    HiveKey* key = hive.root.Find(ref.path);
    if (key == nullptr && createRunKey && IsRunKeyOrAbove(ref)) {
        key = &hive.root;
        for (const std::string& level : ref.path) {
            key = &key->GetOrAddChild(level);
        }
    }
    return key;
}

}  // namespace

LONG RegOpenKeyExA(HKEY key, const char* subKey, DWORD /*options*/, REGSAM samDesired,
                   HKEY* result) {
    if (result == nullptr) {
        return ERROR_INVALID_PARAMETER;
    }
    *result = nullptr;
    KeyRef ref;
    if (const LONG s = Resolve(key, ref); s != ERROR_SUCCESS) {
        return s;
    }
    if (!SplitSubKey(subKey, ref.path)) {
        return ERROR_FILE_NOT_FOUND;
    }
    if (!ReadLayered(ref, nullptr).found.keyFound && !IsRunKeyOrAbove(ref)) {
        return ERROR_FILE_NOT_FOUND;
    }
    ref.access = samDesired;
    *result = NewHandle(std::move(ref));
    return ERROR_SUCCESS;
}

LONG RegCreateKeyExA(HKEY key, const char* subKey, DWORD reserved, const char* /*className*/,
                     DWORD /*options*/, REGSAM samDesired, const void* /*securityAttributes*/,
                     HKEY* result, DWORD* disposition) {
    if (result == nullptr || reserved != 0) {
        return ERROR_INVALID_PARAMETER;
    }
    *result = nullptr;
    KeyRef ref;
    if (const LONG s = Resolve(key, ref); s != ERROR_SUCCESS) {
        return s;
    }
    const KeyRef base = ref;
    if (!SplitSubKey(subKey, ref.path)) {
        return ERROR_INVALID_PARAMETER;
    }
    bool created = false;
    // Opening what exists needs no lock, and creates no folder.
    if (!Read(ref, nullptr).keyFound && !IsRunKeyOrAbove(ref)) {
        HiveLock lock;
        Hive hive;
        LoadHive(*ref.root, hive);
        if (!base.predefined && FindKey(base, hive, false) == nullptr && !IsRunKeyOrAbove(base)) {
            return ERROR_KEY_DELETED;
        }
        if (hive.root.Find(ref.path) == nullptr && !IsRunKeyOrAbove(ref)) {
            if ((base.access & KEY_CREATE_SUB_KEY) == 0) {
                return ERROR_ACCESS_DENIED;
            }
            HiveKey* k = &hive.root;
            for (const std::string& level : ref.path) {
                k = &k->GetOrAddChild(level);
            }
            const auto edit = [&](std::string& text) {
                return linux_detail::AddKeyInText(text, ref.root->fileName, ref.path);
            };
            if (const LONG s = SaveHive(*ref.root, hive, edit); s != ERROR_SUCCESS) {
                return s;
            }
            created = true;
        }
    }
    if (disposition != nullptr) {
        *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    }
    ref.access = samDesired;
    *result = NewHandle(std::move(ref));
    return ERROR_SUCCESS;
}

LONG RegQueryValueExA(HKEY key, const char* valueName, DWORD* reserved, DWORD* type, BYTE* data,
                      DWORD* dataSize) {
    if (reserved != nullptr || (data != nullptr && dataSize == nullptr)) {
        return ERROR_INVALID_PARAMETER;
    }
    KeyRef ref;
    if (const LONG s = ResolveFor(key, KEY_QUERY_VALUE, ref); s != ERROR_SUCCESS) {
        return s;
    }
    const std::string name = valueName == nullptr ? "" : valueName;
    DWORD foundType = REG_SZ;
    std::string bytes;
    std::string command;
    if (IsRunKey(ref) && linux_detail::ReadAutostart(name, command) == ERROR_SUCCESS) {
        bytes = command + '\0';
    } else {
        const LayeredLookup layered = ReadLayered(ref, &name);
        const linux_detail::HiveLookup& found = layered.found;
        if (!found.keyFound) {
            return IsRunKeyOrAbove(ref) ? ERROR_FILE_NOT_FOUND : ERROR_KEY_DELETED;
        }
        if (!found.valueFound) {
            return ERROR_FILE_NOT_FOUND;
        }
        foundType = found.value.type;
        bytes = QueriedData(found.value, layered.prefix);
    }
    return common::CopyOutValue(bytes, foundType, type, data, dataSize);
}

std::vector<std::string> RegQueryValueLayersA(HKEY key, const char* subKey, const char* valueName) {
    KeyRef ref;
    if (ResolveFor(key, KEY_QUERY_VALUE, ref) != ERROR_SUCCESS || !SplitSubKey(subKey, ref.path)) {
        return {std::string()};
    }
    const std::string name = valueName == nullptr ? "" : valueName;
    const linux_detail::HiveLookup own = Read(ref, &name);
    std::vector<std::string> layers = {own.valueFound ? QueriedData(own.value, {}) : ""};
    const std::uint32_t root = ref.root->number;
    if (root == kLocalMachine || root == kCurrentUser) {
        for (const LayeredLookup& below :
             linux_detail::ReadFromEachWinePrefix(root == kLocalMachine, ref.path, &name)) {
            layers.push_back(below.found.valueFound ? QueriedData(below.found.value, below.prefix)
                                                    : "");
        }
    }
    return layers;
}

LONG RegSetValueExA(HKEY key, const char* valueName, DWORD /*reserved*/, DWORD type,
                    const BYTE* data, DWORD dataSize) {
    if (data == nullptr && dataSize != 0) {
        return ERROR_INVALID_PARAMETER;
    }
    KeyRef ref;
    if (const LONG s = ResolveFor(key, KEY_SET_VALUE, ref); s != ERROR_SUCCESS) {
        return s;
    }
    const std::string name = valueName == nullptr ? "" : valueName;
    const std::string raw =
        dataSize == 0 ? std::string() : std::string(reinterpret_cast<const char*>(data), dataSize);
    if (IsRunKey(ref) && (type == REG_SZ || type == REG_EXPAND_SZ)) {
        return linux_detail::WriteAutostart(name, DecodeTextLine(raw.substr(0, raw.find('\0'))));
    }
    HiveValue value{name, type, IsTextType(type) ? common::Utf8ToUtf16Le(raw) : raw};
    HiveLock lock;
    Hive hive;
    LoadHive(*ref.root, hive);
    HiveKey* k = FindKey(ref, hive, true);
    if (k == nullptr && ReadLayered(ref, nullptr).found.keyFound) {
        // A key only a Wine prefix has gets its value in the menu's own hive.
        k = &hive.root;
        for (const std::string& level : ref.path) {
            k = &k->GetOrAddChild(level);
        }
    }
    if (k == nullptr) {
        return ERROR_KEY_DELETED;
    }
    const auto edit = [&](std::string& text) {
        return linux_detail::SetValueInText(text, ref.root->fileName, ref.path, value);
    };
    k->SetValue(value);
    value.name = k->FindValue(name)->name;  // the spelling the key keeps
    return SaveHive(*ref.root, hive, edit);
}

LONG RegDeleteValueA(HKEY key, const char* valueName) {
    KeyRef ref;
    if (const LONG s = ResolveFor(key, KEY_SET_VALUE, ref); s != ERROR_SUCCESS) {
        return s;
    }
    const std::string name = valueName == nullptr ? "" : valueName;
    // An autostart entry that someone else made is left alone (ERROR_ACCESS_DENIED); a value
    // of the same name in the hive is still removed.
    LONG status = ERROR_FILE_NOT_FOUND;
    if (IsRunKey(ref)) {
        status = linux_detail::DeleteAutostart(name);
    }
    {
        // Only a value that is there takes the lock and a rewrite.
        const linux_detail::HiveLookup seen = Read(ref, &name);
        const bool keyFound = seen.keyFound || ReadLayered(ref, nullptr).found.keyFound;
        if (!keyFound && status == ERROR_FILE_NOT_FOUND && !IsRunKeyOrAbove(ref)) {
            return ERROR_KEY_DELETED;
        }
        if (!seen.valueFound) {
            return status;
        }
    }
    HiveLock lock;
    Hive hive;
    LoadHive(*ref.root, hive);
    HiveKey* k = FindKey(ref, hive, false);
    if (k != nullptr && k->RemoveValue(name)) {
        const auto edit = [&](std::string& text) {
            return linux_detail::RemoveValueInText(text, ref.root->fileName, ref.path, name);
        };
        if (const LONG s = SaveHive(*ref.root, hive, edit); s != ERROR_SUCCESS) {
            return s;
        }
        return status == ERROR_ACCESS_DENIED ? status : ERROR_SUCCESS;
    }
    return status;
}

void ForgetRegistryReads() {
    linux_detail::ForgetWinePrefixReads();
    linux_detail::ForgetHiveIndexes();
}

void StartRegistryReadNote() {
    linux_detail::StartRegistryFileNote();
}

bool RegistryChangedSinceNote() {
    return linux_detail::NotedRegistryFilesChanged();
}

LONG RegCloseKey(HKEY key) {
    for (const Root& r : kRoots) {
        if (key == PredefinedKey(r.number)) {
            return ERROR_SUCCESS;
        }
    }
    OpenKey* open = Handles().Take(key);
    if (open == nullptr) {
        return ERROR_INVALID_HANDLE;
    }
    delete open;
    return ERROR_SUCCESS;
}

}  // namespace platform
