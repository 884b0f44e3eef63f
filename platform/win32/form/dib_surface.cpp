/*
 * Makes, moves, copies and frees the DIB-backed surface. The constructor makes the section, gives
 * it its own memory DC and fills it. Release undoes both and zeroes every field, so a surface it
 * has emptied reads as Empty. A move first releases the target, then swaps the handles. Bits and
 * Copy flush GDI's queued drawing before the pixels are read.
 */
#include "platform/win32/form/dib_surface.h"

#include <utility>

namespace platform::win32 {

DibSurface::DibSurface(int width, int height, COLORREF fill) {
    if (width <= 0 || height <= 0) {
        return;
    }
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // rows from the top
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    bitmap_ = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    // No DC is made when the section failed, so a null dc_ covers both failures, and Release frees
    // whichever half exists.
    dc_ = bitmap_ != nullptr ? CreateCompatibleDC(nullptr) : nullptr;
    if (dc_ == nullptr) {
        Release();
        return;
    }
    // The DC's own first bitmap is kept so that Release can select it back before deleting the DC.
    previous_ = SelectObject(dc_, bitmap_);
    bits_ = static_cast<std::uint32_t*>(bits);
    width_ = width;
    height_ = height;
    HBRUSH brush = CreateSolidBrush(fill);
    const RECT all{0, 0, width, height};
    FillRect(dc_, &all, brush);
    DeleteObject(brush);
}

DibSurface::~DibSurface() {
    Release();
}

// The fields start null, so the assignment's Release frees nothing and the swap leaves other
// empty.
DibSurface::DibSurface(DibSurface&& other) noexcept {
    *this = std::move(other);
}

DibSurface& DibSurface::operator=(DibSurface&& other) noexcept {
    if (this != &other) {
        Release();
        std::swap(dc_, other.dc_);
        std::swap(bitmap_, other.bitmap_);
        std::swap(previous_, other.previous_);
        std::swap(bits_, other.bits_);
        std::swap(width_, other.width_);
        std::swap(height_, other.height_);
    }
    return *this;
}

const std::uint32_t* DibSurface::Bits() const {
    GdiFlush();
    return bits_;
}

DibSurface DibSurface::Copy() const {
    // An empty source has size 0, so the constructor returns early and the copy is empty too.
    DibSurface copy(width_, height_, 0);
    if (!copy.Empty()) {
        GdiFlush();
        BitBlt(copy.dc_, 0, 0, width_, height_, dc_, 0, 0, SRCCOPY);
    }
    return copy;
}

void DibSurface::Release() {
    if (dc_ != nullptr) {
        // The bitmap must be out of the DC before DeleteObject can delete it.
        SelectObject(dc_, previous_);
        DeleteDC(dc_);
    }
    if (bitmap_ != nullptr) {
        DeleteObject(bitmap_);
    }
    dc_ = nullptr;
    bitmap_ = nullptr;
    previous_ = nullptr;
    bits_ = nullptr;
    width_ = height_ = 0;
}

}  // namespace platform::win32
