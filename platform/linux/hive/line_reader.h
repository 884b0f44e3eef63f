// The lines of a registry text file, read a part at a time. Internal to the Linux layer.
#pragma once
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/common/utf16.h"
#include "platform/linux/hive/hive_bytes.h"
#include "platform/text.h"

namespace platform::linux_detail {

// The lines of a file one at a time, without their line ends: a file of many short lines
// must not become as many strings at once. The lines are `bytes` from `start` on, or a
// file's, read a part at a time through `read`; they are UTF-8 (each decoded from
// Windows-1252 when it is not valid UTF-8, or taken as it is) or UTF-16LE, each line then
// converted on its own. Offset() is where the last line began.
class LineReader {
  public:
    LineReader(std::string_view bytes, std::size_t start, HiveLineForm form)
        : text_(bytes), form_(form), pos_(start) {}
    // `chunk`: how much each read of the file asks for.
    LineReader(const HiveReadAt& read, std::uint64_t start, HiveLineForm form,
               std::size_t chunk = 64 * 1024)
        : read_(&read), chunk_(chunk), form_(form), base_(start) {}

    bool Next(std::string& line) {
        std::size_t end = 0;
        bool found = FindEnd(end);
        while (!found && read_ != nullptr && !atEnd_) {
            Refill();
            found = FindEnd(end);
        }
        if (pos_ >= text_.size()) {
            return false;
        }
        if (!found) {
            end = text_.size();
        }
        offset_ = base_ + pos_;
        const std::string_view raw = text_.substr(pos_, end - pos_);
        if (form_ == HiveLineForm::Utf16) {
            line = common::Utf16LeToUtf8(raw);
            if (!line.empty() && line.back() == '\r') {
                line.pop_back();
            }
            pos_ = end + 2;
            return true;
        }
        const std::string_view cut =
            !raw.empty() && raw.back() == '\r' ? raw.substr(0, raw.size() - 1) : raw;
        if (form_ == HiveLineForm::Decoded) {
            line = DecodeTextLine(cut);
        } else {
            line.assign(cut);
        }
        pos_ = end + 1;
        return true;
    }
    std::uint64_t Offset() const { return offset_; }
    // Whether a read of the file failed: the lines then ended early.
    bool Failed() const { return failed_; }

  private:
    bool FindEnd(std::size_t& end) const {
        if (form_ == HiveLineForm::Utf16) {
            for (end = pos_; end + 1 < text_.size(); end += 2) {
                if (text_[end] == '\n' && text_[end + 1] == '\0') {
                    return true;
                }
            }
            return false;
        }
        end = pos_ < text_.size() ? text_.find('\n', pos_) : std::string_view::npos;
        return end != std::string_view::npos;
    }

    // Drops the lines read, and reads on behind what is left.
    void Refill() {
        const std::size_t done = std::min(pos_, buffer_.size());
        buffer_.erase(0, done);
        base_ += done;
        pos_ -= done;
        const std::size_t want = std::max<std::size_t>(chunk_, buffer_.size());
        std::string more;
        if (!(*read_)(base_ + buffer_.size(), want, more)) {
            failed_ = true;
            more.clear();
        }
        atEnd_ = failed_ || more.size() < want;
        buffer_ += more;
        text_ = buffer_;
    }

    const HiveReadAt* read_ = nullptr;
    std::size_t chunk_ = 0;
    std::string buffer_;
    bool atEnd_ = false;
    bool failed_ = false;
    std::string_view text_;
    HiveLineForm form_;
    std::uint64_t base_ = 0;  // the file's offset of text_[0]
    std::size_t pos_ = 0;
    std::uint64_t offset_ = 0;
};

}  // namespace platform::linux_detail
