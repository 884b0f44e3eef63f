#include "platform/win32/form/pictures.h"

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

HCURSOR ResourceCursor(const wchar_t* name, const wchar_t* fallback) {
    HMODULE module = GetModuleHandleW(nullptr);
    auto cursor = static_cast<HCURSOR>(LoadImageW(module, name, IMAGE_CURSOR, 0, 0, 0));
    if (cursor == nullptr) {
        return LoadCursorW(nullptr, fallback);
    }
    const int scale = PixelScale();
    if (scale == 1) {
        return cursor;
    }
    // Loaded again at a whole multiple of its own size: every pixel a square, hot spot too.
    ICONINFO info{};
    BITMAP mask{};
    if (GetIconInfo(cursor, &info) && GetObjectW(info.hbmMask, sizeof mask, &mask) != 0) {
        const int width = mask.bmWidth;
        const int height = info.hbmColor != nullptr ? mask.bmHeight : mask.bmHeight / 2;
        auto scaled = static_cast<HCURSOR>(
            LoadImageW(module, name, IMAGE_CURSOR, width * scale, height * scale, 0));
        if (scaled != nullptr) {
            DestroyCursor(cursor);
            cursor = scaled;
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

}  // namespace

DibSurface ProgramPicture(const std::string& name) {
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
        // Loaded once: many controls show the same hand.
        case Pointer::UpHand: {
            static const HCURSOR upHand = ResourceCursor(L"UP_HAND.CUR", IDC_HAND);
            return upHand;
        }
        case Pointer::DiagonalHand: {
            static const HCURSOR diagonalHand = ResourceCursor(L"DIAGONAL_HAND.CUR", IDC_HAND);
            return diagonalHand;
        }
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
