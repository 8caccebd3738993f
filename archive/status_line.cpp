// "Unzipping NAME": the caption that names the member being unpacked. The
// status line shows it while the meter is hidden; the meter paints the
// same caption itself.
#include "archive/archive_state.h"
#include "common/controls.h"
#include "common/message_numbers.h"
#include "common/message_text.h"
#include "common/process_state.h"
#include "common/text.h"

uint32_t FormatUnzippingCaption(char* buffer, uint32_t capacity) {
  return FormatText(buffer, capacity, GetMessageText(MSG_UNZIPPING), FileNamePart(CurrentFileName));
}

void ShowUnzippingStatus() {
  if (MeterVisible) return;
  char caption[UNZIPPING_CAPTION_SIZE];
  FormatUnzippingCaption(caption, sizeof(caption));
  PlatformSetItemText(MainWindow, ID_STATUS_LINE, caption);
  PlatformInvalidateItem(MainWindow, ID_STATUS_LINE);
}
