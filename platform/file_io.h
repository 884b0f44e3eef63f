// Reading and writing files. A file is opened and closed within one call of the program's
// routines, so both classes close on destruction.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

// A file opened for reading only, without locking it. Reads are buffered: reading byte by
// byte costs no system call per byte.
class InputFile {
  public:
    InputFile();
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // False when the path does not name a readable regular file.
    bool Open(const std::string& path);
    bool IsOpen() const;
    void Close();

    // Total length in bytes of the open file.
    std::uint64_t Size() const;
    // Current read position, from the start.
    std::uint64_t Position() const;
    // Moves the read position; false when it would lie before the start.
    bool Seek(std::uint64_t position);
    bool AtEnd();

    // One byte; false at the end of the file or on a read error.
    bool ReadByte(std::uint8_t& byte);
    // Up to count bytes; returns how many were read (0 at the end or on an error).
    std::size_t Read(void* buffer, std::size_t count);
    // True when the last read stopped on an error rather than at the end.
    bool Failed() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// A file created (or emptied) for writing. Refuses to write through a link, and into a
// folder that FolderIsTrusted rejects.
class OutputFile {
  public:
    OutputFile();
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // onlyNew: only a file this call makes; false when anything (a file, a link, a pipe)
    // holds the name already.
    bool Create(const std::string& path, bool onlyNew = false);
    bool IsOpen() const;
    bool Write(const void* data, std::size_t count);
    bool Write(std::string_view text) { return Write(text.data(), text.size()); }
    // Flushes and closes; false when any write or the close failed.
    bool Close();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Replaces the file's content as a whole: the new content is written beside it, flushed to
// the disk and renamed over it, so a crash or a full disk leaves either the old file or the
// new one, never a part. What killed writes of the same file left beside it goes first.
// A file the user has made read-only is left as it is. A link is written through (its target
// replaced) only when the link and its target are the user's own. False (old file
// untouched) on any failure.
bool ReplaceFileAtomically(const std::string& path, std::string_view content);

// Whether the path names an existing regular file that can be opened for reading.
bool CanOpenForReading(const std::string& path);

// Whether the path names an existing folder.
bool FolderExists(const std::string& path);

}  // namespace platform
