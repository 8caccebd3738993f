// Icon recognition by picture (see icon_kind.h). A static without an icon
// answers STM_GETICON with 0; otherwise its screen pixels are matched
// against each standard icon drawn over the static's own background
// colour, and the closest one wins when it is close enough.
#include "icon_kind.h"
#include "screen_pixels.h"
#include <cstdlib>

namespace {

struct StandardIcon {
  const char* name;
  LPCTSTR id;
};

const StandardIcon kStandardIcons[] = {
    {"stop", IDI_HAND},
    {"question", IDI_QUESTION},
    {"exclamation", IDI_EXCLAMATION},
    {"information", IDI_ASTERISK},
};

constexpr int kChannelTolerance = 24;
constexpr double kMostDifferentShare = 0.03;  // of the pixels, for a match

bool Close(uint32_t a, uint32_t b) {
  for (int shift = 0; shift < 24; shift += 8) {
    int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
    if (std::abs(d) > kChannelTolerance) return false;
  }
  return true;
}

double DifferentShare(const Pixels& a, const Pixels& b) {
  if (a.width != b.width || a.height != b.height || a.bgrx.empty()) return 1.0;
  size_t different = 0;
  for (size_t i = 0; i < a.bgrx.size(); ++i)
    if (!Close(a.bgrx[i], b.bgrx[i])) ++different;
  return static_cast<double>(different) / a.bgrx.size();
}

}  // namespace

std::string IconKind(HWND iconStatic) {
  if (!iconStatic) return "none";
  DWORD_PTR icon = 0;
  SendMessageTimeoutW(iconStatic, STM_GETICON, 0, 0, SMTO_ABORTIFHUNG, 2000, &icon);
  if (!icon) return "none";
  RECT area;
  GetWindowRect(iconStatic, &area);
  Pixels shown;
  if (!CaptureScreen(area, shown)) return "unknown";
  const char* best = "unknown";
  double bestShare = kMostDifferentShare;
  for (const auto& standard : kStandardIcons) {
    Pixels drawn;
    if (!RenderIcon(LoadIcon(nullptr, standard.id), shown.width, shown.height, shown.At(0, 0),
                    drawn))
      continue;
    double share = DifferentShare(shown, drawn);
    if (share <= bestShare) {
      bestShare = share;
      best = standard.name;
    }
  }
  return best;
}
