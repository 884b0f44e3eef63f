// What detection asks of the window for each program button: its face and its pointer.
// The window implements it and attaches itself; with nothing attached, detection still
// fills the program entries.
#pragma once
#include <cstdint>

// Mouse pointer styles of a program button.
inline constexpr std::int16_t PointerNoDrop = 12;  // program not installed
inline constexpr std::int16_t PointerCustom = 99;  // program installed

class ProgramButtons {
  public:
    virtual ~ProgramButtons() = default;
    // Copies the 32 x 32 cell at x = cellX of the strip icons(strip) onto Btn(button) and
    // makes it the button's persistent picture.
    virtual void CopyFace(std::int16_t strip, std::int32_t cellX, std::int16_t button) = 0;
    virtual void SetPointer(std::int16_t button, std::int16_t pointerStyle) = 0;
};

// The window attaches itself before detection runs; null detaches.
void AttachProgramButtons(ProgramButtons* buttons);
