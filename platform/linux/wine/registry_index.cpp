/*
 * Indexes a Wine registry text file so that keys can be found later without keeping the file in
 * memory. Build scans the file once. For each key line it records a 64-bit hash of the key's path
 * with the byte offset of that line, and it adds kAbove entries for keys that exist only as
 * ancestors. It also reads the #arch and root comments from the header. After the scan, keys
 * marked #link are read into links_. LookUp resolves those links in the requested path,
 * binary-searches the sorted entries by hash, and rereads each matching section through
 * ReadWineSection, which compares the real levels.
 */
#include "platform/linux/wine/registry_index.h"

#include <algorithm>

#include "platform/common/names_without_case.h"
#include "platform/common/utf16.h"
#include "platform/linux/hive/hive_hashes.h"
#include "platform/linux/hive/hive_text.h"
#include "platform/linux/hive/line_heads.h"
#include "platform/linux/hive/line_reader.h"
#include "platform/linux/wine/registry_text.h"

namespace platform::linux_detail {

using common::NamesEqual;
using common::Utf16LeToUtf8;

namespace {

using hive_text::TrimLeft;
using hive_text::TrimRight;

constexpr std::string_view kArch = "#arch=";
constexpr std::string_view kRootComment = ";; All keys relative to ";
constexpr std::string_view kLinkValue = "SymbolicLinkValue";
// Sections are short: read them a little at a time.
constexpr std::size_t kSectionChunk = 4096;
constexpr std::size_t kFileChunk = 64 * 1024;

bool StartsWith(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}

bool IsKeyLine(std::string_view trimmed) {
    return !trimmed.empty() && trimmed.front() == '[';
}

// The levels of a path written with backslashes, empty ones left out.
std::vector<std::string> SplitPath(std::string_view text) {
    std::vector<std::string> levels;
    std::size_t start = 0;
    // Runs of backslashes make empty levels, which are skipped, so the file's "REGISTRY\\Machine"
    // gives {"REGISTRY", "Machine"}. The loop stops after 2 * kMaxKeyDepth + 1 levels, which
    // bounds the work on a huge path.
    while (start <= text.size() && levels.size() <= 2 * kMaxKeyDepth) {
        const std::size_t end = std::min(text.find('\\', start), text.size());
        if (end > start) {
            levels.emplace_back(text.substr(start, end - start));
        }
        start = end + 1;
    }
    return levels;
}

// Whether the first `count` levels of `path` are `key`, without regard to case.
bool SameLevels(const std::vector<std::string>& key, const std::vector<std::string>& path,
                std::size_t count) {
    // A key must have exactly `count` levels, and the path must have at least that many. With
    // count = path.size() (ReadWineSection) this is equality; in Resolve it is a prefix test.
    if (key.size() != count || path.size() < count) {
        return false;
    }
    for (std::size_t k = 0; k < count; ++k) {
        if (!NamesEqual(key[k], path[k])) {
            return false;
        }
    }
    return true;
}

std::uint64_t PathHash(const std::vector<std::string>& path) {
    // Chains FoldedPathHash from 0, level by level, the same way Build chains the levels of a key
    // line, so both give the same hash for a key.
    std::uint64_t hash = 0;
    for (const std::string& level : path) {
        hash = FoldedPathHash(hash, level);
    }
    return hash;
}

}  // namespace

void ReadWineSection(const HiveReadAt& read, std::uint64_t place,
                     const std::vector<std::string>& path, const std::string* valueName,
                     HiveLookup& found) {
    LineHeads lines(read, place, kSectionChunk);
    std::string line;
    bool whole = false;
    std::vector<std::string> levels;
    // Anything other than a whole, parsable key line with exactly these levels is rejected here,
    // so a section that merely shares the hash finds nothing.
    if (!lines.Next(kLongestLine, line, whole) || !whole ||
        !ReadWineKeyLine(TrimLeft(line), levels) || !SameLevels(levels, path, path.size())) {
        return;
    }
    found.keyFound = true;
    if (valueName == nullptr) {
        return;
    }
    std::string name;
    bool have = lines.Next(kLongestLine, line, whole);
    while (have) {
        const std::string_view text = TrimLeft(line);
        std::size_t dataStart = 0;
        if (IsKeyLine(text)) {
            return;
        }
        if (!ReadWineValueName(text, name, dataStart) || !NamesEqual(name, *valueName)) {
            have = lines.Next(kLongestLine, line, whole);
            continue;
        }
        std::string value(TrimRight(text));
        if (!whole) {
            // The value asked for is longer than a line read otherwise: this one whole.
            LineReader full(read, lines.Offset(), HiveLineForm::AsIs, kSectionChunk);
            if (!full.Next(value)) {
                return;
            }
            value = std::string(TrimRight(TrimLeft(value)));
        }
        // Hex data goes on over lines that end with a backslash.
        have = lines.Next(kLongestLine, line, whole);
        // The line that ends this loop (cut short, a key line, or one after a value with no
        // trailing backslash) is already read, and the outer loop resumes on it.
        while (have && whole && !value.empty() && value.back() == '\\' &&
               !IsKeyLine(TrimLeft(line))) {
            value.pop_back();
            value += TrimRight(TrimLeft(line));
            have = lines.Next(kLongestLine, line, whole);
        }
        // A trailing backslash with no line after it is dropped as well.
        if (!value.empty() && value.back() == '\\') {
            value.pop_back();
        }
        // The same value twice: the later one counts, as when Wine loads the file.
        HiveValue parsed;
        if (ReadWineValue(value, parsed)) {
            found.valueFound = true;
            found.value = std::move(parsed);
        }
    }
}

bool WineRegistryIndex::Build(std::string_view bytes) {
    // A read past the end gives empty text and never fails, so the end of the bytes behaves like
    // the end of a file.
    const HiveReadAt read = [bytes](std::uint64_t offset, std::size_t length, std::string& out) {
        out = offset < bytes.size() ? std::string(bytes.substr(offset, length)) : std::string();
        return true;
    };
    return Build(read, bytes.size());
}

bool WineRegistryIndex::Build(const HiveReadAt& read, std::uint64_t size) {
    *this = WineRegistryIndex();
    std::string line;
    // Anything else is turned away on its first bytes, however long its first line.
    if (!read(0, kWineHeader.size(), line)) {
        // Only a failed read sets failed_. A file with another header returns false with failed_
        // unset, which keeps read trouble apart from a file that is not Wine's.
        failed_ = true;
        return false;
    }
    if (line != kWineHeader) {
        return false;
    }
    LineHeads lines(read, 0, kFileChunk);
    bool whole = false;
    // The whole first line, trimmed at its end, must equal the header, so a longer line that only
    // starts with it is refused.
    if (!lines.Next(kLongestLine, line, whole) || TrimRight(line) != kWineHeader) {
        failed_ = lines.Failed();
        return false;
    }
    // A real file takes a hundred bytes and more a key; one of long paths of new one-letter
    // keys would take far more room in the index than on disk.
    const std::size_t most =
        static_cast<std::size_t>(std::min<std::uint64_t>(kMaxWineIndexEntries, size / 32 + 4096));
    // The cap `most` grows with the file size: a 1 MiB file allows 1048576 / 32 + 4096 = 36864
    // entries, unless kMaxWineIndexEntries is lower.
    HashSet64 named;  // keys with an entry of their own or above a key
    std::vector<std::uint64_t> hashes;
    std::vector<std::string> levels;
    std::vector<std::string> current;  // the key of the last key line, when it was read
    std::uint32_t currentPlace = 0;
    bool inHeader = true;
    std::vector<std::pair<std::vector<std::string>, std::uint32_t>> linkKeys;
    while (lines.Next(kLongestLine, line, whole)) {
        const std::string_view text = TrimLeft(line);
        if (IsKeyLine(text)) {
            inHeader = false;
            current.clear();
            // A skipped key line has already cleared `current`, so a #link inside its section is
            // ignored.
            if (!whole || lines.Offset() >= kAbove || entries_.size() >= most ||
                !ReadWineKeyLine(text, levels)) {
                continue;
            }
            hashes.clear();
            for (const std::string& level : levels) {
                // Each hash chains from its parent's, so hashes[k] covers the first k+1 levels.
                // Example: [A\\B\\C] adds C's entry and then kAbove for A\\B and A. A later
                // [A\\B\\D] adds D's entry and stops at A\\B, which is already named.
                hashes.push_back(FoldedPathHash(hashes.empty() ? 0 : hashes.back(), level));
            }
            Add(hashes.back(), static_cast<std::uint32_t>(lines.Offset()));
            named.Insert(hashes.back());
            // Every key above is there too; once one is known, so are those above it.
            for (std::size_t k = hashes.size() - 1; k-- > 0;) {
                if (!named.Insert(hashes[k])) {
                    break;
                }
                Add(hashes[k], kAbove);
            }
            current.swap(levels);
            currentPlace = static_cast<std::uint32_t>(lines.Offset());
        } else if (inHeader && StartsWith(text, kArch)) {
            // Only lines before the first key line are read for the architecture or the root. Any
            // other #arch value gives Unknown.
            const std::string_view arch = TrimRight(text.substr(kArch.size()));
            arch_ = arch == "win64"   ? WineArch::Win64
                    : arch == "win32" ? WineArch::Win32
                                      : WineArch::Unknown;
        } else if (inHeader && StartsWith(text, kRootComment)) {
            // Wine 8 writes "REGISTRY\\Machine"; a bare "\\Machine" is read the same.
            root_ = SplitPath(TrimRight(text.substr(kRootComment.size())));
            // Example: "\\Machine" gives {"Machine"}, which becomes {"Registry", "Machine"}, the
            // same as "REGISTRY\\Machine".
            if (root_.empty() || !NamesEqual(root_[0], "Registry")) {
                root_.insert(root_.begin(), "Registry");
            }
        } else if (!current.empty() && TrimRight(text) == "#link" &&
                   linkKeys.size() < kMaxWineLinks) {
            linkKeys.emplace_back(current, currentPlace);
            current.clear();
        }
    }
    // A failed read in the middle of the scan throws away everything built so far.
    if (lines.Failed()) {
        *this = WineRegistryIndex();
        failed_ = true;
        return false;
    }
    // Ordering by offset within a hash keeps a key's sections in file order, so in LookUp a value
    // from a later section replaces an earlier one.
    std::sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
        return a.Hash() != b.Hash() ? a.Hash() < b.Hash() : a.place < b.place;
    });
    // A reset index has wine_ false, so LookUp finds nothing after a failed or refused Build.
    wine_ = true;
    for (auto& [key, place] : linkKeys) {
        ReadLink(read, std::move(key), place);
    }
    return true;
}

void WineRegistryIndex::Add(std::uint64_t hash, std::uint32_t place) {
    entries_.push_back(
        {static_cast<std::uint32_t>(hash >> 32), static_cast<std::uint32_t>(hash), place});
}

void WineRegistryIndex::ReadLink(const HiveReadAt& read, std::vector<std::string> key,
                                 std::uint32_t place) {
    const std::uint64_t hash = PathHash(key);
    // Only the first link key with a given path hash is kept, even if a later one is a different
    // path.
    if (links_.count(hash) != 0) {
        return;
    }
    const std::string name(kLinkValue);
    HiveLookup found;
    ReadWineSection(read, place, key, &name, found);
    Link link;
    link.key = std::move(key);
    // A link with no value, or with a target outside this file's root, is still stored with
    // resolves false, so Resolve refuses every path through it.
    if (found.valueFound) {
        // "\Registry\Machine\Software\...": followed when it names a key of this file.
        const std::string target = Utf16LeToUtf8(found.value.data);
        // Example: with root {"Registry", "Machine"}, "\Registry\Machine\Software\X" gives the
        // target {"Software", "X"}. SameLevels has already required at least root_.size() levels,
        // so the subtraction cannot wrap.
        const std::vector<std::string> levels = SplitPath(target.substr(0, target.find('\0')));
        if (!root_.empty() && SameLevels(root_, levels, root_.size()) &&
            levels.size() - root_.size() <= kMaxKeyDepth) {
            link.resolves = true;
            link.target.assign(levels.begin() + static_cast<std::ptrdiff_t>(root_.size()),
                               levels.end());
        }
    }
    links_.emplace(hash, std::move(link));
}

bool WineRegistryIndex::Machine() const {
    return root_.size() == 2 && NamesEqual(root_[1], "Machine");
}

std::size_t WineRegistryIndex::Footprint() const {
    std::size_t size = entries_.capacity() * sizeof(Entry);
    for (const auto& [hash, link] : links_) {
        size += sizeof(link) + 64;
        for (const std::string& level : link.key) {
            size += sizeof(level) + level.capacity();
        }
        for (const std::string& level : link.target) {
            size += sizeof(level) + level.capacity();
        }
    }
    return size;
}

bool WineRegistryIndex::Resolve(const std::vector<std::string>& path,
                                std::vector<std::string>& out) const {
    out = path;
    int hops = 0;
    std::size_t k = 0;
    std::uint64_t hash = 0;
    // Each prefix is hashed in turn and confirmed by its real levels. Example: a link [A\\B] to
    // {X} turns {A, B, C} into {X, C}, and the scan restarts from X.
    while (!links_.empty() && k < out.size()) {
        hash = FoldedPathHash(hash, out[k]);
        ++k;
        const auto it = links_.find(hash);
        if (it == links_.end() || !SameLevels(it->second.key, out, k)) {
            continue;
        }
        const Link& link = it->second;
        // The hop limit stops loops of links. An unresolvable link or a result that is too deep
        // fails the whole lookup.
        if (++hops > kMaxWineLinkHops || !link.resolves ||
            link.target.size() + (out.size() - k) > kMaxKeyDepth) {
            return false;
        }
        std::vector<std::string> next = link.target;
        next.insert(next.end(), out.begin() + static_cast<std::ptrdiff_t>(k), out.end());
        out = std::move(next);
        // The target may pass through links of its own.
        k = 0;
        hash = 0;
    }
    return true;
}

HiveLookup WineRegistryIndex::LookUp(const HiveReadAt& read, const std::vector<std::string>& path,
                                     const std::string* valueName) const {
    HiveLookup found;
    std::vector<std::string> resolved;
    if (!wine_ || path.size() > kMaxKeyDepth || !Resolve(path, resolved)) {
        return found;
    }
    if (resolved.empty()) {
        found.keyFound = true;  // the root, which holds no values
        return found;
    }
    const std::uint64_t hash = PathHash(resolved);
    const Entry probe{static_cast<std::uint32_t>(hash >> 32), static_cast<std::uint32_t>(hash), 0};
    auto it = std::lower_bound(entries_.begin(), entries_.end(), probe,
                               [](const Entry& a, const Entry& b) { return a.Hash() < b.Hash(); });
    // Every entry with this hash is visited. A kAbove entry marks a key known only as an ancestor,
    // and each other entry is reread to check its levels and find the value.
    for (; it != entries_.end() && it->Hash() == hash; ++it) {
        if (it->place == kAbove) {
            found.keyFound = true;
        } else {
            ReadWineSection(read, it->place, resolved, valueName, found);
        }
    }
    return found;
}

}  // namespace platform::linux_detail
