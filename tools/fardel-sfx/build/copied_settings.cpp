// The settings of a self-extractor given as --zip (see copied_settings.h),
// read as info reads them: the header record found by its marker, the
// trailer's texts split by the program's own rules.
#include "tools/fardel-sfx/build/copied_settings.h"

#include <cstdio>
#include <vector>

#include "tools/fardel-sfx/build/build_options.h"
#include "tools/fardel-sfx/read/envelope_check.h"
#include "tools/fardel-sfx/read/header_locator.h"
#include "tools/fardel-sfx/shared/bounded_file.h"
#include "tools/fardel-sfx/shared/printable_text.h"

namespace {

// The trailer's texts as options; the reserved second text has none.
constexpr size_t RESERVED_TEXT = 1;

std::vector<std::string> SettingsOf(const std::string& path, const LocatedHeader& located) {
  std::vector<std::string> settings;
  BoundedFile file;
  if (!OpenBoundedFile(path, &file)) return settings;
  EnvelopeCheck check = CheckEnvelope(file, located);
  CloseBoundedFile(file);
  for (size_t index = 0; index < check.texts.size(); ++index) {
    if (index == RESERVED_TEXT || check.texts[index].empty()) continue;
    settings.push_back(std::string("--") + TRAILER_TEXT_NAMES[index] + " " + QuotedText(check.texts[index]));
  }
  for (const std::string& option : OptionsOfFlags(located.record.Flags)) settings.push_back(option);
  return settings;
}

}  // namespace

void WarnOfUncopiedSettings(const std::string& zipPath, uint64_t archiveStart) {
  LocatedHeader located;
  if (archiveStart == 0 || !LocateHeaderInFile(zipPath, &located) || !located.found || located.offset >= archiveStart) {
    return;
  }
  std::vector<std::string> settings = SettingsOf(zipPath, located);
  if (settings.empty()) return;
  std::string listed;
  for (const std::string& setting : settings) listed += (listed.empty() ? "" : " ") + setting;
  std::fflush(stdout);
  std::fprintf(stderr,
               "fardel-sfx: warning: %s: a self-extractor, whose settings are not carried over: %s (give them again "
               "to keep them)\n",
               PrintableText(zipPath).c_str(), PrintableText(listed).c_str());
}
