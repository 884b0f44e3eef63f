#include "platform/win32/form/picture_box.h"

#include <algorithm>
#include <utility>

#include "platform/win32/wide_text.h"

namespace platform::win32 {
namespace {

// Drawings kept to draw again at another scale: the faces and captions are a few (a face
// copied over the whole box starts again); a box drawn on without end is stretched instead.
constexpr std::size_t kMostDrawingsKept = 64;

// Draws with the font selected, restoring the DC's own afterwards.
class SelectedFont {
  public:
    SelectedFont(HDC dc, HFONT font) : dc_(dc), previous_(SelectObject(dc, font)) {}
    ~SelectedFont() { SelectObject(dc_, previous_); }
    SelectedFont(const SelectedFont&) = delete;
    SelectedFont& operator=(const SelectedFont&) = delete;

  private:
    HDC dc_;
    HGDIOBJ previous_;
};

Size TextSize(HDC dc, const std::wstring& text) {
    SIZE extent{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    return {static_cast<int>(extent.cx), static_cast<int>(metrics.tmHeight)};
}

// The design size of a surface in the screen's pixels.
Size DesignSizeOf(const DibSurface& surface) {
    return {ToDesign(surface.Width()), ToDesign(surface.Height())};
}

void TextAt(HDC dc, int x, int y, const std::wstring& text, Colour colour) {
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, colour);
    SetTextAlign(dc, TA_LEFT | TA_TOP | TA_NOUPDATECP);
    TextOutW(dc, x, y, text.c_str(), static_cast<int>(text.size()));
}

// The frame of a focus mark in the screen's pixels: the dark outermost, the light inside it.
void PaintFocusMark(HDC dc, const RECT& all, const FocusMark& mark) {
    const int one = ToScreen(1);
    if (!mark.shown || all.right - all.left < 6 * one || all.bottom - all.top < 6 * one) {
        return;
    }
    const auto frame = [&](int inset, int depth, Colour colour) {
        const RECT r{all.left + inset, all.top + inset, all.right - inset, all.bottom - inset};
        HBRUSH brush = CreateSolidBrush(colour);
        const RECT sides[4] = {{r.left, r.top, r.right, r.top + depth},
                               {r.left, r.bottom - depth, r.right, r.bottom},
                               {r.left, r.top, r.left + depth, r.bottom},
                               {r.right - depth, r.top, r.right, r.bottom}};
        for (const RECT& side : sides) {
            FillRect(dc, &side, brush);
        }
        DeleteObject(brush);
    };
    frame(0, one, mark.dark);
    frame(one, 2 * one, mark.light);
}

}  // namespace

WinPictureBox::WinPictureBox(FormContext& context, ChildWindow* container) : ControlOn(context) {
    PlaceIn(container);
}

void WinPictureBox::SetAutoSize(bool autoSize) {
    autoSize_ = autoSize;
    if (autoSize_ && !surface_.Empty()) {
        const Size size = DesignSizeOf(surface_);
        SetBounds(left_, top_, size.width, size.height);
    } else if (autoSize_ && !pictureName_.empty()) {
        SetBounds(left_, top_, pictureSize_.width, pictureSize_.height);
    }
}

bool WinPictureBox::LoadPicture(const std::string& name) {
    // A hidden holder of a picture (the skins, the face strips) decodes it only when it is
    // first used: of the five skins, start-up needs one.
    if (!IsWindowVisible(hwnd_)) {
        const std::optional<Size> size = ProgramPictureSize(name);
        if (!size) {
            return false;
        }
        NamePicture(name, *size);
        return true;
    }
    DibSurface picture = ProgramPicture(name);
    if (picture.Empty()) {
        return false;
    }
    TakePicture(std::move(picture));
    StartDrawing(name);
    return true;
}

void WinPictureBox::SetPictureFrom(const PictureBox& source) {
    const auto& holder = static_cast<const WinPictureBox&>(source);
    // A hidden taker (the closed window's panel) of a picture not decoded yet decodes it when
    // it is first shown or drawn on, like a holder.
    if (!IsWindowVisible(hwnd_) && holder.surface_.Empty() && !holder.pictureName_.empty()) {
        NamePicture(holder.pictureName_, holder.pictureSize_);
        return;
    }
    const std::string name = holder.pictureName_;
    const Size size = holder.pictureSize_;
    TakePicture(holder.Surface().Copy());
    // The holder's picture as it is: the taker's too, to decode again at another scale.
    if (!name.empty()) {
        pictureName_ = name;
        pictureSize_ = size;
        StartDrawing(name);
    } else {
        StartDrawing({}, false);
    }
    // The taker has its own copy while it shows it; the holder decodes it again when asked.
    holder.ForgetDecodedPicture();
}

void WinPictureBox::ClearPicture() {
    pictureName_.clear();
    StartDrawing({});
    caption_.reset();
    const Size pixels = PixelSize();
    surface_ = DibSurface(pixels.width, pixels.height, back_);
    Changed();
}

void WinPictureBox::MakeDrawingThePicture() {
    // The surface is the picture already; only a control without any drawing gets one.
    EnsureSurface();
}

void WinPictureBox::CopyBlock(const PictureBox& source, int sourceX, int sourceY, int width,
                              int height, int x, int y) {
    // The source may be this box, whose surface EnsureSurface may replace.
    EnsureSurface();
    const DibSurface& from = static_cast<const WinPictureBox&>(source).Surface();
    if (from.Empty() || surface_.Empty()) {
        return;
    }
    // Both surfaces are in the screen's pixels: the block's edges are scaled as the pictures'.
    BitBlt(surface_.Dc(), ToScreen(x), ToScreen(y), ToScreen(sourceX + width) - ToScreen(sourceX),
           ToScreen(sourceY + height) - ToScreen(sourceY), from.Dc(), ToScreen(sourceX),
           ToScreen(sourceY), SRCCOPY);
    // A block over the whole surface (a button's face) leaves nothing of what was there.
    if (x <= 0 && y <= 0 && x + width >= width_ && y + height >= height_) {
        StartDrawing({});
    }
    Drawn([this, &source, sourceX, sourceY, width, height, x, y] {
        CopyBlock(source, sourceX, sourceY, width, height, x, y);
    });
    Changed();
}

Size WinPictureBox::PixelSize() const {
    return {ToScreen(width_), ToScreen(height_)};
}

std::vector<std::uint32_t> WinPictureBox::ReadPixels() const {
    const Size size = PixelSize();
    const int w = size.width, h = size.height;
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w) * h, 0);
    const DibSurface& surface = Surface();
    if (surface.Empty()) {
        return pixels;
    }
    const std::uint32_t* bits = surface.Bits();
    const int cw = std::min(w, surface.Width()), ch = std::min(h, surface.Height());
    for (int y = 0; y < ch; ++y) {
        const std::uint32_t* row = bits + static_cast<std::size_t>(y) * surface.Width();
        for (int x = 0; x < cw; ++x) {
            pixels[static_cast<std::size_t>(y) * w + x] = row[x] & 0x00FFFFFFu;
        }
    }
    return pixels;
}

Size WinPictureBox::MeasureText(const std::string& text) const {
    HDC dc = CreateCompatibleDC(nullptr);
    if (dc == nullptr) {
        return {};
    }
    Size size;
    {
        const SelectedFont font(dc, const_cast<WinPictureBox*>(this)->Font());
        size = TextSize(dc, Widen(text));
    }
    DeleteDC(dc);
    return {DesignCovering(size.width), DesignCovering(size.height)};
}

void WinPictureBox::DrawText(int x, int y, const std::string& text) {
    EnsureSurface();
    if (surface_.Empty()) {
        return;
    }
    const SelectedFont font(surface_.Dc(), Font());
    TextAt(surface_.Dc(), ToScreen(x), ToScreen(y), Widen(text), fore_);
    Drawn([this, x, y, text, colour = fore_] {
        const Colour kept = std::exchange(fore_, colour);
        DrawText(x, y, text);
        fore_ = kept;
    });
    Changed();
}

void WinPictureBox::PrintCentred(const std::string& text) {
    ClearPicture();
    caption_ = Widen(text);
    Drawn([this, text, colour = fore_] {
        const Colour kept = std::exchange(fore_, colour);
        PrintCentred(text);
        fore_ = kept;
    });
    Changed();
}

void WinPictureBox::FillCircle(int centreX, int centreY, int radius) {
    EnsureSurface();
    if (surface_.Empty()) {
        return;
    }
    HDC dc = surface_.Dc();
    HPEN pen = CreatePen(PS_SOLID, 1, fore_);
    HBRUSH brush = CreateSolidBrush(fill_);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    // The outline's right and bottom pixels are inside the circle too.
    Ellipse(dc, ToScreen(centreX - radius), ToScreen(centreY - radius),
            ToScreen(centreX + radius + 1), ToScreen(centreY + radius + 1));
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(pen);
    DeleteObject(brush);
    Drawn([this, centreX, centreY, radius, colour = fore_, fill = fill_] {
        const Colour keptFore = std::exchange(fore_, colour);
        const Colour keptFill = std::exchange(fill_, fill);
        FillCircle(centreX, centreY, radius);
        fore_ = keptFore;
        fill_ = keptFill;
    });
    Changed();
}

const DibSurface& WinPictureBox::Surface() const {
    if (surface_.Empty() && !pictureName_.empty()) {
        surface_ = ProgramPicture(pictureName_);
    }
    if (caption_ && !surface_.Empty()) {
        const std::wstring text = *caption_;
        HDC dc = surface_.Dc();
        const SelectedFont font(dc, const_cast<WinPictureBox*>(this)->Font());
        const Size size = TextSize(dc, text);
        const Size pixels = PixelSize();
        TextAt(dc, (pixels.width - size.width) / 2, (pixels.height - size.height) / 2, text, fore_);
    }
    caption_.reset();
    return surface_;
}

void WinPictureBox::ForgetDecodedPicture() const {
    if (!pictureName_.empty()) {
        surface_ = DibSurface();
    }
}

void WinPictureBox::NamePicture(const std::string& name, Size size) {
    StartDrawing(name);
    caption_.reset();
    surface_ = DibSurface();
    pictureName_ = name;
    pictureSize_ = size;
    if (autoSize_) {
        SetBounds(left_, top_, size.width, size.height);
    }
    Changed();
}

void WinPictureBox::TakePicture(DibSurface picture) {
    pictureName_.clear();
    StartDrawing({}, false);
    caption_.reset();
    // No picture to take: keep the size, show the back colour.
    surface_ = std::move(picture);
    if (autoSize_ && !surface_.Empty()) {
        const Size size = DesignSizeOf(surface_);
        SetBounds(left_, top_, size.width, size.height);
    }
    Changed();
}

void WinPictureBox::EnsureSurface() {
    Surface();
    // Whatever is drawn now is no longer the loaded picture alone.
    pictureName_.clear();
    const Size pixels = PixelSize();
    if (surface_.Width() == pixels.width && surface_.Height() == pixels.height) {
        return;
    }
    DibSurface grown(pixels.width, pixels.height, back_);
    if (!surface_.Empty() && !grown.Empty()) {
        BitBlt(grown.Dc(), 0, 0, surface_.Width(), surface_.Height(), surface_.Dc(), 0, 0, SRCCOPY);
    }
    surface_ = std::move(grown);
}

void WinPictureBox::StartDrawing(const std::string& base, bool known) {
    basePicture_ = base;
    drawings_.clear();
    drawingsKnown_ = known;
}

void WinPictureBox::Drawn(std::function<void()> drawing) {
    if (!drawingsKnown_) {
        return;
    }
    if (drawings_.size() >= kMostDrawingsKept) {
        StartDrawing({}, false);
        return;
    }
    drawings_.push_back(std::move(drawing));
}

void WinPictureBox::Rescale() {
    ControlOn::Rescale();
    // The pictures first, decoded again at the new scale when next needed; what was drawn on
    // them is drawn again once every picture is.
    previous_ = std::move(surface_);
    surface_ = DibSurface();
    Changed();
}

void WinPictureBox::RedrawAtScale() {
    DibSurface previous = std::move(previous_);
    if (!pictureName_.empty() || (previous.Empty() && drawings_.empty())) {
        return;  // the picture alone, or nothing shown yet
    }
    if (drawingsKnown_) {
        std::vector<std::function<void()>> drawings = std::move(drawings_);
        const std::string base = basePicture_;
        const Size pixels = PixelSize();
        surface_ =
            base.empty() ? DibSurface(pixels.width, pixels.height, back_) : ProgramPicture(base);
        StartDrawing(base);
        for (const auto& drawing : drawings) {
            drawing();
        }
        return;
    }
    // A copy of a drawing: the old pixels stretched, every one a block, never blended.
    const Size pixels = PixelSize();
    surface_ = DibSurface(pixels.width, pixels.height, back_);
    if (!surface_.Empty() && !previous.Empty()) {
        SetStretchBltMode(surface_.Dc(), COLORONCOLOR);
        StretchBlt(surface_.Dc(), 0, 0, pixels.width, pixels.height, previous.Dc(), 0, 0,
                   previous.Width(), previous.Height(), SRCCOPY);
    }
    StartDrawing({}, false);
}

void WinPictureBox::SetFocusMark(const FocusMark& mark) {
    if (mark != mark_) {
        mark_ = mark;
        Changed();
    }
}

void WinPictureBox::Paint() {
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(hwnd_, &paint);
    const DibSurface& surface = Surface();
    const int saved = SaveDC(dc);
    if (!surface.Empty()) {
        // The surface is in the screen's pixels already: shown pixel for pixel.
        const int w = surface.Width(), h = surface.Height();
        BitBlt(dc, 0, 0, w, h, surface.Dc(), 0, 0, SRCCOPY);
        ExcludeClipRect(dc, 0, 0, w, h);
    }
    FillBack(dc);
    RestoreDC(dc, saved);
    RECT all{};
    GetClientRect(hwnd_, &all);
    PaintFocusMark(dc, all, mark_);
    EndPaint(hwnd_, &paint);
}

void WinPictureBox::Press() {
    if (click_) {
        ClickHandler handler = click_;
        handler();
    } else if (mouseDown_) {
        MouseHandler handler = mouseDown_;
        handler(LeftButton, 0, width_ / 2, height_ / 2);
    }
}

bool WinPictureBox::HandleOwn(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    result = 0;
    switch (message) {
        case WM_ERASEBKGND:
            result = 1;  // the paint covers every pixel
            return true;
        case WM_PAINT:
            Paint();
            return true;
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN: {
            const int button = message == WM_LBUTTONDOWN   ? LeftButton
                               : message == WM_RBUTTONDOWN ? RightButton
                                                           : MiddleButton;
            if (button == LeftButton) {
                leftPressed_ = true;
            }
            // The control keeps the pointer until the buttons are released, and takes the
            // focus on a click.
            SetCapture(hwnd_);
            context_.focus = hwnd_;
            ::SetFocus(hwnd_);
            if (mouseDown_) {
                const Point p = DesignPoint(lParam);
                MouseHandler handler = mouseDown_;
                handler(button, ShiftState(wParam), p.x, p.y);
            }
            return true;
        }
        // The second press of a double-click is a double-click, not another MouseDown, and its
        // release is no Click: no handler of the program takes a double-click.
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDBLCLK:
        case WM_MBUTTONDBLCLK:
            leftPressed_ = false;
            return true;
        case WM_LBUTTONUP:
        case WM_RBUTTONUP:
        case WM_MBUTTONUP: {
            if (ButtonState(wParam) == 0 && GetCapture() == hwnd_) {
                ReleaseCapture();
            }
            if (message == WM_LBUTTONUP && leftPressed_) {
                leftPressed_ = false;
                const Point p = DesignPoint(lParam);
                if (click_ && p.x >= 0 && p.y >= 0 && p.x < width_ && p.y < height_) {
                    ClickHandler handler = click_;
                    handler();
                }
            }
            return true;
        }
        case WM_MOUSEMOVE:
            if (mouseMove_) {
                const Point p = DesignPoint(lParam);
                MouseHandler handler = mouseMove_;
                handler(ButtonState(wParam), ShiftState(wParam), p.x, p.y);
            }
            return true;
        // Every key reaches the control, Tab and the arrows among them.
        case WM_GETDLGCODE:
            result = DLGC_WANTALLKEYS;
            return true;
        case WM_KEYDOWN:
            return RaiseKeyDown(wParam, keyDown_);
        case WM_SHOWWINDOW:
            if (wParam == FALSE) {
                leftPressed_ = false;
            }
            return false;
        default:
            return false;
    }
}

}  // namespace platform::win32
