// The picture box on Win32: a child window showing a 32-bit DIB section in the screen's pixels,
// the design's size drawn at the display scale.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/win32/form/control.h"
#include "platform/win32/form/dib_surface.h"

// <windows.h> renames DrawText; here it is the picture box's own.
#undef DrawText

namespace platform::win32 {

class WinPictureBox final : public ControlOn<PictureBox> {
  public:
    WinPictureBox(FormContext& context, ChildWindow* container);

    void SetAutoSize(bool autoSize) override;
    bool LoadPicture(const std::string& name) override;
    void SetPictureFrom(const PictureBox& source) override;
    void ClearPicture() override;
    void MakeDrawingThePicture() override;

    void CopyBlock(const PictureBox& source, int sourceX, int sourceY, int width, int height, int x,
                   int y) override;
    std::vector<std::uint32_t> ReadPixels() const override;
    Size PixelSize() const override;

    Size MeasureText(const std::string& text) const override;
    void DrawText(int x, int y, const std::string& text) override;
    void PrintCentred(const std::string& text) override;
    void SetFillColour(Colour colour) override { fill_ = colour; }
    void FillCircle(int centreX, int centreY, int radius) override;

    void OnMouseDown(MouseHandler handler) override { mouseDown_ = std::move(handler); }
    void OnMouseMove(MouseHandler handler) override { mouseMove_ = std::move(handler); }
    void OnClick(ClickHandler handler) override { click_ = std::move(handler); }
    void OnKeyDown(KeyHandler handler) override { keyDown_ = std::move(handler); }
    void SetFocusMark(const FocusMark& mark) override;
    FocusMark GetFocusMark() const override { return mark_; }

    // The control's click, or for one without (the emblem) a left press at its centre.
    void Press() override;

    void Rescale() override;
    void RedrawAtScale() override;

  protected:
    bool HandleOwn(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

  private:
    // The surface, the picture decoded or the centred caption printed on it first when that
    // still waits.
    const DibSurface& Surface() const;
    // Only a picture that can be decoded again, nothing drawn since, may be let go.
    void ForgetDecodedPicture() const;
    // The picture to decode when the surface is first needed.
    void NamePicture(const std::string& name, Size size);
    void TakePicture(DibSurface picture);
    // Drawing needs a surface the size of the control; what was drawn before stays.
    void EnsureSurface();
    void Paint();
    void Changed() { Invalidate(FALSE); }
    // The surface starts again from a picture (or none: the back colour), with nothing drawn.
    void StartDrawing(const std::string& base, bool known = true);
    // A drawing on the surface, kept to be drawn again at another scale.
    void Drawn(std::function<void()> drawing);

    mutable DibSurface surface_;
    // What the surface shows, to make it again at another scale: the picture it started from
    // (none: the back colour) and what was drawn since, in order. Unknown for a copy of a
    // drawing, or after very many drawings: then it is stretched to the new scale.
    std::string basePicture_;
    std::vector<std::function<void()>> drawings_;
    bool drawingsKnown_ = true;
    DibSurface previous_;      // the surface at the old scale, while the scale changes
    std::string pictureName_;  // the loaded picture while the surface holds it unchanged
    Size pictureSize_;
    mutable std::optional<std::wstring> caption_;  // printed centred when first needed
    bool autoSize_ = false;
    bool leftPressed_ = false;
    Colour fill_ = Rgb(0, 0, 0);
    MouseHandler mouseDown_, mouseMove_;
    ClickHandler click_;
    KeyHandler keyDown_;
    FocusMark mark_;
};

}  // namespace platform::win32
