// FindExecutableA and ShellExecuteA over the desktop's associations, and the exclusive
// creation of a file that is handed to them.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/folders.h"
#include "platform/linux/desktop/associations.h"
#include "platform/linux/desktop/spawn.h"
#include "platform/paths.h"
#include "platform/shell.h"

namespace platform {

using linux_detail::DesktopEntry;

namespace {

// What the Win32 calls return on success: any value above 32.
constexpr ShellResult kShellSuccess = 42;

std::string Text(const char* s) {
    return s == nullptr ? std::string() : std::string(s);
}

// Host path of `file`, relative to `directory` when it is not absolute.
std::string NativeFile(const std::string& file, const std::string& directory) {
    std::string native = ToNativePath(file);
    if (!native.empty() && native[0] != '/' && !directory.empty()) {
        const std::string dir = ToNativePath(directory);
        if (!dir.empty()) {
            native = dir + (dir.back() == '/' ? "" : "/") + native;
        }
    }
    return native;
}

ShellResult FromErrno(int err) {
    switch (err) {
        case 0:
            return kShellSuccess;
        case ENOENT:
            return SE_ERR_FNF;
        case ENOTDIR:
            return SE_ERR_PNF;
        case ENOMEM:
        case EAGAIN:
            return SE_ERR_OOM;
        default:
            return SE_ERR_ACCESSDENIED;
    }
}

ShellResult Start(const std::vector<std::string>& args, const std::string& directory) {
    if (args.empty()) {
        return SE_ERR_NOASSOC;
    }
    const std::string program = linux_detail::ResolveProgram(args[0]);
    if (program.empty()) {
        return SE_ERR_FNF;
    }
    return FromErrno(linux_detail::SpawnDetached(program, args, directory));
}

std::string FolderOf(const std::string& modulePath) {
    const std::size_t cut = modulePath.find_last_of('\\');
    return cut == std::string::npos ? "." : cut == 0 ? "\\" : modulePath.substr(0, cut);
}

}  // namespace

ShellResult FindExecutableA(const char* file, const char* directory, char* result) {
    const std::string native = NativeFile(Text(file), Text(directory));
    struct stat st {};
    if (native.empty() || stat(native.c_str(), &st) != 0) {
        return SE_ERR_FNF;
    }
    const std::optional<DesktopEntry> entry =
        linux_detail::DefaultApplicationFor(linux_detail::MimeTypeOf(native));
    if (!entry) {
        return SE_ERR_NOASSOC;
    }
    // The program itself when the document alone is its command line; otherwise (fixed
    // options, a wrapper such as "env" or "flatpak run") the entry, which ShellExecuteA
    // starts with the whole command line it describes.
    constexpr const char* kMark = "\x01target\x01";
    const std::vector<std::string> args = linux_detail::ExpandExec(*entry, kMark);
    std::string answer = entry->path;
    if (args.size() == 2 && args[1] == kMark) {
        answer = linux_detail::ResolveProgram(args[0]);
    }
    const std::string text = ToModulePath(answer);
    // A path the caller's buffer cannot hold cannot be reported.
    if (text.empty() || text.size() > FindExecutableResultLength || result == nullptr) {
        return SE_ERR_NOASSOC;
    }
    std::memcpy(result, text.c_str(), text.size() + 1);
    return kShellSuccess;
}

ShellResult ShellExecuteA(void* /*window*/, const char* verb, const char* file,
                          const char* parameters, const char* directory, int /*show*/) {
    const std::string verbText = Text(verb);
    if (!verbText.empty() && verbText != "open") {
        return SE_ERR_NOASSOC;
    }
    const std::string fileText = Text(file);
    const std::string dirText = Text(directory);
    const std::string params = Text(parameters);
    std::string workDir;
    if (!dirText.empty()) {
        workDir = ToNativePath(dirText);
        struct stat st {};
        if (workDir.empty() || stat(workDir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
            return SE_ERR_PNF;
        }
    }
    std::string native = NativeFile(fileText, dirText);
    // A bare name is a program on the search path, as on Windows. Nothing is taken from the
    // current folder: a relative path would open whatever lies there under that name.
    if (!native.empty() && native.find('/') == std::string::npos) {
        native = linux_detail::ResolveProgram(native);
    }
    struct stat st {};
    if (native.empty() || native[0] != '/' || stat(native.c_str(), &st) != 0) {
        return SE_ERR_FNF;
    }
    if (linux_detail::IsInstalledDesktopEntry(native)) {
        const std::optional<DesktopEntry> entry = linux_detail::ReadDesktopEntry(native);
        return entry ? Start(linux_detail::ExpandExec(*entry, params), workDir) : SE_ERR_NOASSOC;
    }
    if (S_ISREG(st.st_mode) && access(native.c_str(), X_OK) == 0) {
        // The parameters are one argument: no shell splits or interprets them.
        std::vector<std::string> args{native};
        if (!params.empty()) {
            args.push_back(params);
        }
        return FromErrno(linux_detail::SpawnDetached(native, args, workDir));
    }
    // A document (a downloaded setup, a page): its type's default program opens it.
    const std::optional<DesktopEntry> entry =
        linux_detail::DefaultApplicationFor(linux_detail::MimeTypeOf(native));
    if (!entry) {
        return SE_ERR_NOASSOC;
    }
    return Start(linux_detail::ExpandExec(*entry, native), workDir);
}

bool CreateNewFile(const std::string& path, std::string_view content) {
    const std::string native = ToNativePath(path);
    if (native.empty() || !FolderIsTrusted(FolderOf(path))) {
        return false;
    }
    // O_EXCL: whatever holds the name already (a file, a link, a pipe) is left alone.
    const int fd = open(native.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        return false;
    }
    bool ok = true;
    std::size_t done = 0;
    while (ok && done < content.size()) {
        const ssize_t n = write(fd, content.data() + done, content.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        ok = n > 0;
        done += ok ? static_cast<std::size_t>(n) : 0;
    }
    ok = close(fd) == 0 && ok;
    if (!ok) {
        unlink(native.c_str());
    }
    return ok;
}

}  // namespace platform
