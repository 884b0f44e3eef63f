// The lines of a file taken as they are, each only as far as a reader asks: a reader that
// looks for a few kinds of short line never holds a long one whole, however long (unlike
// LineReader, which hands each line out whole). Internal to the Linux layer.
#pragma once
#include <cstdint>
#include <string>

#include "platform/linux/hive/hive_bytes.h"

namespace platform::linux_detail {

class LineHeads {
  public:
    // The lines from `start` on, read `chunk` bytes at a time.
    LineHeads(const HiveReadAt& read, std::uint64_t start, std::size_t chunk)
        : read_(read), chunk_(chunk), next_(start) {}

    // The next line's first `keep` bytes, without its line end (and a CR before it); `whole`
    // tells whether that is all of it. False at the end, or when a read failed.
    bool Next(std::size_t keep, std::string& head, bool& whole);
    // Where the last line began.
    std::uint64_t Offset() const { return offset_; }
    bool Failed() const { return failed_; }

  private:
    bool Fill();

    const HiveReadAt& read_;
    std::size_t chunk_;
    std::uint64_t next_;      // where the next read starts
    std::uint64_t base_ = 0;  // the offset of buffer_[0]
    std::string buffer_;
    std::size_t pos_ = 0;
    std::uint64_t offset_ = 0;
    bool end_ = false;
    bool failed_ = false;
};

}  // namespace platform::linux_detail
