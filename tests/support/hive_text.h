// Builds the text of a hive file the way regedit exports one, for tests that need registry
// content: sections of one root, text values quoted and escaped.
#pragma once
#include <string>

class HiveText {
  public:
    explicit HiveText(std::string rootName) : root_(std::move(rootName)) {}

    HiveText& Key(const std::string& path) {
        text_ += "\r\n[" + root_ + "\\" + path + "]\r\n";
        return *this;
    }
    // An empty name is the key's default value.
    HiveText& Text(const std::string& name, const std::string& value) {
        text_ += (name.empty() ? std::string("@") : Quote(name)) + "=" + Quote(value) + "\r\n";
        return *this;
    }
    HiveText& Line(const std::string& line) {
        text_ += line + "\r\n";
        return *this;
    }
    std::string Str() const { return "Windows Registry Editor Version 5.00\r\n" + text_; }

    static std::string Quote(const std::string& s) {
        std::string out = "\"";
        for (char c : s) {
            if (c == '\\' || c == '"') {
                out += '\\';
            }
            out += c;
        }
        return out + "\"";
    }

  private:
    std::string root_;
    std::string text_;
};

// Where the hive of a root lies, relative to a TempTreeTest's root.
inline std::string HiveFile(const std::string& rootName) {
    return "home/.local/share/VelorinMenu/registry/" + rootName + ".reg";
}
