// Writing pixels as a PNG file: 8-bit RGB, no filtering, the image data
// in stored (uncompressed) deflate blocks. Large but simple, and any PNG
// reader opens it; used by the screenshot command.
#pragma once
#include "screen_pixels.h"
#include <string>

bool WritePng(const Pixels& image, const std::wstring& path);
