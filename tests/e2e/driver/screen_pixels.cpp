// Screen read-back and icon rendering into top-down 32-bit DIB sections
// (see screen_pixels.h). Both go through the same kind of bitmap so that
// their pixels can be compared one to one.
#include "screen_pixels.h"
#include <cstring>

namespace {

// Owns a memory DC with a bitmap selected into it for the object's whole life. Ok must be true
// before Fill or CopyTo, since both use the pixel memory unchecked.
class DibCanvas {
 public:
  DibCanvas(int width, int height) : width_(width), height_(height) {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    dc_ = CreateCompatibleDC(nullptr);
    bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits_, nullptr, 0);
    if (bitmap_) old_ = SelectObject(dc_, bitmap_);
  }
  // The original bitmap goes back first, because GDI does not delete a bitmap that is still
  // selected into a DC.
  ~DibCanvas() {
    if (old_) SelectObject(dc_, old_);
    if (bitmap_) DeleteObject(bitmap_);
    if (dc_) DeleteDC(dc_);
  }
  bool Ok() const { return dc_ && bitmap_ && bits_; }
  HDC Dc() const { return dc_; }
  void CopyTo(Pixels& out) const {
    // GDI may batch drawing calls, so they are flushed before the memory is read directly.
    GdiFlush();
    out.width = width_;
    out.height = height_;
    out.bgrx.resize(static_cast<size_t>(width_) * height_);
    // Rows of 32-bit pixels need no padding, so a single copy takes the whole picture.
    std::memcpy(out.bgrx.data(), bits_, out.bgrx.size() * sizeof(uint32_t));
    // The top byte carries no colour and may differ between drawing paths; clearing it lets whole
    // pixels be compared for equality.
    for (auto& pixel : out.bgrx) pixel &= 0x00FFFFFF;
  }
  void Fill(uint32_t colour) {
    auto* pixel = static_cast<uint32_t*>(bits_);
    for (size_t i = 0, n = static_cast<size_t>(width_) * height_; i < n; ++i) pixel[i] = colour;
  }

 private:
  int width_, height_;
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_ = nullptr;
  void* bits_ = nullptr;
};

}  // namespace

bool CaptureScreen(const RECT& area, Pixels& out) {
  int width = area.right - area.left, height = area.bottom - area.top;
  // An empty or inverted rectangle fails here, before any GDI object is made.
  if (width <= 0 || height <= 0) return false;
  DibCanvas canvas(width, height);
  HDC screen = GetDC(nullptr);
  bool ok = canvas.Ok() && screen &&
            BitBlt(canvas.Dc(), 0, 0, width, height, screen, area.left, area.top, SRCCOPY);
  if (screen) ReleaseDC(nullptr, screen);
  // On failure the caller's pixels stay as they were.
  if (ok) canvas.CopyTo(out);
  return ok;
}

bool RenderIcon(HICON icon, int width, int height, uint32_t background, Pixels& out) {
  DibCanvas canvas(width, height);
  if (!canvas.Ok()) return false;
  // Filling must precede drawing: the transparent parts of the icon leave this colour visible.
  canvas.Fill(background);
  if (!DrawIconEx(canvas.Dc(), 0, 0, icon, width, height, 0, nullptr, DI_NORMAL)) return false;
  canvas.CopyTo(out);
  return true;
}
