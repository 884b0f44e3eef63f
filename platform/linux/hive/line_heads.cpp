/*
 * Hands out a file's lines, read through `read_` one chunk at a time, keeping only each line's
 * first `keep` bytes. Next refills across chunk borders, so a line longer than a chunk is skipped,
 * not stored. A short or failed read marks the end.
 */
#include "platform/linux/hive/line_heads.h"

#include <algorithm>

namespace platform::linux_detail {

bool LineHeads::Fill() {
    if (end_) {
        return false;
    }
    base_ = next_;
    pos_ = 0;
    if (!read_(next_, chunk_, buffer_)) {
        failed_ = true;
        buffer_.clear();
    }
    next_ += buffer_.size();
    // A chunk shorter than asked for means the file ended, so no further read is tried.
    end_ = failed_ || buffer_.size() < chunk_;
    return !buffer_.empty();
}

bool LineHeads::Next(std::size_t keep, std::string& head, bool& whole) {
    if (pos_ >= buffer_.size() && !Fill()) {
        return false;
    }
    offset_ = base_ + pos_;
    head.clear();
    whole = true;
    for (;;) {
        const std::size_t newline = buffer_.find('\n', pos_);
        const std::size_t end = newline == std::string::npos ? buffer_.size() : newline;
        // For example, with keep 4 and the line "abcdefg", head becomes "abcd" and whole is false.
        const std::size_t room = keep - head.size();
        const std::size_t length = end - pos_;
        head.append(buffer_, pos_, std::min(length, room));
        whole = whole && length <= room;
        if (newline != std::string::npos) {
            pos_ = newline + 1;
            break;
        }
        pos_ = buffer_.size();
        if (!Fill()) {
            break;  // the last line, without a line end
        }
    }
    // The CR is dropped only from a whole line, because a cut head does not end at the line end.
    if (whole && !head.empty() && head.back() == '\r') {
        head.pop_back();
    }
    return true;
}

}  // namespace platform::linux_detail
