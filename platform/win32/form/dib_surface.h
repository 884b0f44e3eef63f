// A 32-bit drawing surface: a top-down DIB section selected into a memory DC of its own, so
// GDI draws on it and the pixels can be read in place.
#pragma once
#include <cstdint>
#include <vector>

#include <windows.h>

namespace platform::win32 {

class DibSurface {
  public:
    DibSurface() = default;
    // A surface of width x height pixels filled with the colour (a COLORREF); an empty
    // surface when the size is not positive or GDI refuses it.
    DibSurface(int width, int height, COLORREF fill);
    ~DibSurface();
    DibSurface(DibSurface&& other) noexcept;
    DibSurface& operator=(DibSurface&& other) noexcept;
    DibSurface(const DibSurface&) = delete;
    DibSurface& operator=(const DibSurface&) = delete;

    bool Empty() const { return dc_ == nullptr; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    HDC Dc() const { return dc_; }
    // The pixels, rows from the top, each its blue, green, red and reserved byte, lowest byte
    // first; what GDI still has to draw is drawn first.
    const std::uint32_t* Bits() const;
    // A copy of the same size and pixels.
    DibSurface Copy() const;

  private:
    void Release();

    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ previous_ = nullptr;
    std::uint32_t* bits_ = nullptr;
    int width_ = 0, height_ = 0;
};

}  // namespace platform::win32
