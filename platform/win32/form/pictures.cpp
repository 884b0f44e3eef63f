#include "platform/win32/form/pictures.h"

#include <map>
#include <utility>

#include "platform/common/display_scale.h"
#include "platform/win32/form/metrics.h"
#include "platform/win32/wide_text.h"

namespace platform::win32 {
namespace {

// The packed DIB of a BITMAP resource (header, colours, pixels), or null.
const BITMAPINFOHEADER* PackedDib(const std::string& name, DWORD& size) {
    HMODULE module = GetModuleHandleW(nullptr);
    const std::wstring id = Widen(name);
    HRSRC found = FindResourceW(module, id.c_str(), MAKEINTRESOURCEW(2));  // RT_BITMAP
    HGLOBAL loaded = found != nullptr ? LoadResource(module, found) : nullptr;
    const void* data = loaded != nullptr ? LockResource(loaded) : nullptr;
    size = found != nullptr ? SizeofResource(module, found) : 0;
    if (data == nullptr || size < sizeof(BITMAPINFOHEADER)) {
        return nullptr;
    }
    const auto* header = static_cast<const BITMAPINFOHEADER*>(data);
    if (header->biSize < sizeof(BITMAPINFOHEADER) || header->biSize > size ||
        header->biWidth <= 0 || header->biHeight == 0) {
        return nullptr;
    }
    return header;
}

// Where the pixels start: after the header, the colour masks and the colour table.
std::size_t PixelsOffset(const BITMAPINFOHEADER& header) {
    std::size_t offset = header.biSize;
    if (header.biCompression == BI_BITFIELDS && header.biSize == sizeof(BITMAPINFOHEADER)) {
        offset += 3 * sizeof(DWORD);
    }
    std::size_t colours = header.biClrUsed;
    if (colours == 0 && header.biBitCount <= 8) {
        colours = std::size_t{1} << header.biBitCount;
    }
    return offset + colours * sizeof(RGBQUAD);
}

// The design's picture decoded into a 32-bit surface of its own size; empty when missing.
DibSurface DecodedPicture(const std::string& name) {
    DWORD size = 0;
    const BITMAPINFOHEADER* header = PackedDib(name, size);
    if (header == nullptr || PixelsOffset(*header) >= size) {
        return {};
    }
    const int width = header->biWidth;
    const int height = header->biHeight < 0 ? -header->biHeight : header->biHeight;
    // Black where a run-length picture skips pixels.
    DibSurface surface(width, height, RGB(0, 0, 0));
    if (surface.Empty()) {
        return {};
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(header);
    // GDI converts any depth, palette or run-length encoding into the 32-bit surface.
    const int rows =
        SetDIBitsToDevice(surface.Dc(), 0, 0, static_cast<DWORD>(width), static_cast<DWORD>(height),
                          0, 0, 0, static_cast<UINT>(height), bytes + PixelsOffset(*header),
                          reinterpret_cast<const BITMAPINFO*>(header), DIB_RGB_COLORS);
    if (rows == 0) {
        return {};
    }
    return surface;
}

// The program's cursor by file name for the display scale: the one drawn for it, else the
// design's stretched to the scale (every pixel a block, the hot spot with it).
HCURSOR ResourceCursor(const std::string& name, const wchar_t* fallback) {
    HMODULE module = GetModuleHandleW(nullptr);
    const int scale = DisplayScale();
    if (scale != 100) {
        const std::wstring scaled = Widen(ScaledPictureName(name, scale));
        if (auto cursor =
                static_cast<HCURSOR>(LoadImageW(module, scaled.c_str(), IMAGE_CURSOR, 0, 0, 0))) {
            return cursor;
        }
    }
    const std::wstring id = Widen(name);
    auto cursor = static_cast<HCURSOR>(LoadImageW(module, id.c_str(), IMAGE_CURSOR, 0, 0, 0));
    if (cursor == nullptr) {
        return LoadCursorW(nullptr, fallback);
    }
    if (scale == 100) {
        return cursor;
    }
    ICONINFO info{};
    BITMAP mask{};
    if (GetIconInfo(cursor, &info) && GetObjectW(info.hbmMask, sizeof mask, &mask) != 0) {
        const int width = mask.bmWidth;
        const int height = info.hbmColor != nullptr ? mask.bmHeight : mask.bmHeight / 2;
        auto stretched = static_cast<HCURSOR>(
            LoadImageW(module, id.c_str(), IMAGE_CURSOR, ToScreen(width), ToScreen(height), 0));
        if (stretched != nullptr) {
            DestroyCursor(cursor);
            cursor = stretched;
        }
    }
    if (info.hbmMask != nullptr) {
        DeleteObject(info.hbmMask);
    }
    if (info.hbmColor != nullptr) {
        DeleteObject(info.hbmColor);
    }
    return cursor;
}

// Loaded once for each scale: many controls show the same hand.
HCURSOR CachedCursor(const std::string& name) {
    static std::map<std::pair<std::string, int>, HCURSOR> cursors;
    const auto key = std::make_pair(name, DisplayScale());
    auto found = cursors.find(key);
    if (found == cursors.end()) {
        found = cursors.emplace(key, ResourceCursor(name, IDC_HAND)).first;
    }
    return found->second;
}

}  // namespace

DibSurface ProgramPicture(const std::string& name) {
    const int scale = DisplayScale();
    if (scale == 100) {
        return DecodedPicture(name);
    }
    DibSurface picture = DecodedPicture(ScaledPictureName(name, scale));
    if (!picture.Empty()) {
        return picture;
    }
    // None drawn for the scale (a program built without the scaled sets): the design's, every
    // pixel a block of whole screen pixels, never blended.
    DibSurface design = DecodedPicture(name);
    if (design.Empty()) {
        return {};
    }
    DibSurface stretched(ToScreen(design.Width()), ToScreen(design.Height()), RGB(0, 0, 0));
    if (stretched.Empty()) {
        return {};
    }
    SetStretchBltMode(stretched.Dc(), COLORONCOLOR);
    StretchBlt(stretched.Dc(), 0, 0, stretched.Width(), stretched.Height(), design.Dc(), 0, 0,
               design.Width(), design.Height(), SRCCOPY);
    return stretched;
}

std::optional<Size> ProgramPictureSize(const std::string& name) {
    DWORD size = 0;
    const BITMAPINFOHEADER* header = PackedDib(name, size);
    if (header == nullptr) {
        return std::nullopt;
    }
    return Size{header->biWidth, header->biHeight < 0 ? -header->biHeight : header->biHeight};
}

HCURSOR PointerCursor(Pointer pointer) {
    switch (pointer) {
        case Pointer::CrossHair:
            return LoadCursorW(nullptr, IDC_CROSS);
        case Pointer::Hourglass:
            return LoadCursorW(nullptr, IDC_WAIT);
        case Pointer::NoDrop:
            return LoadCursorW(nullptr, IDC_NO);
        case Pointer::UpHand:
            return CachedCursor("up_hand.cur");
        case Pointer::DiagonalHand:
            return CachedCursor("diagonal_hand.cur");
        case Pointer::Default:
            break;
    }
    return LoadCursorW(nullptr, IDC_ARROW);
}

HICON ProgramIcon(const std::string& name, int size) {
    const std::wstring id = Widen(name);
    return static_cast<HICON>(
        LoadImageW(GetModuleHandleW(nullptr), id.c_str(), IMAGE_ICON, size, size, 0));
}

}  // namespace platform::win32
