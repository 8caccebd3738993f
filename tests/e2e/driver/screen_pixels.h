// Pixels read back from the (virtual) screen: the picture of a rectangle
// as the X server shows it, 32 bits per pixel, rows from the top. Used to
// tell the standard icons apart and, later, for screenshots.
#pragma once
#include <windows.h>
#include <cstdint>
#include <vector>

struct Pixels {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> bgrx;  // 0x00RRGGBB per pixel
  uint32_t At(int x, int y) const { return bgrx[static_cast<size_t>(y) * width + x]; }
};

bool CaptureScreen(const RECT& area, Pixels& out);
// Draws an icon at the given size over a plain background colour.
bool RenderIcon(HICON icon, int width, int height, uint32_t background, Pixels& out);
