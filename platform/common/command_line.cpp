/*
 * Holds the arguments in one static vector that SetArguments replaces; CommandLineArguments joins
 * them with single spaces and no quoting, so an argument containing a space looks like two.
 */
#include "platform/common/command_line.h"

#include "platform/process.h"

namespace platform {

namespace {

std::vector<std::string>& Arguments() {
    static std::vector<std::string> args;
    return args;
}

}  // namespace

void common::SetArguments(std::vector<std::string> arguments) {
    Arguments() = std::move(arguments);
}

std::string CommandLineArguments() {
    std::string text;
    for (const std::string& a : Arguments()) {
        if (!text.empty()) {
            text += ' ';
        }
        text += a;
    }
    return text;
}

}  // namespace platform
