// Every message number the program asks for, with how many placeholders it is given
// (%1 up to that number are filled in; the others stay as they are written).
#pragma once
#include <cstdint>

struct UsedMessage {
    std::int16_t Id;
    int Placeholders;
};

inline constexpr UsedMessage UsedMessages[] = {
    {0x0001, 0},  // tooltip of the closed emblem
    {0x0002, 0},  // tooltip of the open panel
    {0x0003, 0},  // tooltip of the quit button
    {0x0004, 1},  // program found: %1 its name
    {0x0005, 1},  // program not found: %1 its name
    {0x0006, 0},  // caption of the maker's banner
    {0x0007, 1},  // maker's link and banner: %1 the contact address
    {0x0008, 3},  // downloading: %1 version, %2 bytes received, %3 bytes expected
    {0x0009, 1},  // verifying: %1 percentage
    {0x000A, 0},  // caption of the maker's link button
    {0x1000, 0},  // language list
    {0x1001, 0},  // stay on top, on
    {0x1002, 0},  // stay on top, off
    {0x1003, 0},  // sounds, on
    {0x1004, 0},  // sounds, off
    {0x1005, 0},  // start at logon, on
    {0x1006, 0},  // start at logon, off
    {0x1007, 0},  // position button
    {0x2000, 0},  // update button, no update
    {0x2001, 0},  // update button, update available
};
