// The Unzip button and the meter timer of the main dialog.
//
// The whole unpacking run happens inside the button's handler. Progress
// shows either on the status line or on the meter: at once for a large or
// spanned archive, otherwise only when the timer finds the run still in its
// first third after half a second, so that a short run ends without the
// meter flashing up.
#include "archive/archive_state.h"
#include "common/controls.h"
#include "common/message_numbers.h"
#include "common/message_text.h"
#include "common/process_state.h"
#include "common/recovery.h"
#include "common/sfx_header.h"
#include "common/text.h"
#include "ui/ui_state.h"

// A run that has done this share of its bytes when the timer fires is
// nearly over: the meter would only flash up.
constexpr uint32_t METER_LATE_SHARE = 3;   // a third of TotalSize

static void MakeCloseTheDefault(HWND dialog) {
  SendMessageA(dialog, DM_SETDEFID, ID_CLOSE_BUTTON, 0);
  SendItemMessage(dialog, ID_UNZIP_BUTTON, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
  SendItemMessage(dialog, ID_CLOSE_BUTTON, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
  EnableWindow(GetItem(dialog, ID_UNZIP_BUTTON), FALSE);
}

static void EnableUnzip(HWND dialog) { EnableWindow(GetItem(dialog, ID_UNZIP_BUTTON), TRUE); }

// Reads the folder box; false (after telling the user) when it cannot be used.
static bool TakeTargetFolder(HWND dialog) {
  GetItemText(dialog, ID_FOLDER_EDIT, UnzipFolder, FOLDER_CAPACITY);
  if (UnzipFolder[0] != 0) return true;
  ShowMessageBox(GetMessageText(MSG_NO_FOLDER), MB_STOP_ICON);
  return false;
}

static void ShowMeterInsteadOfStatus(HWND dialog) {
  ShowItem(dialog, ID_STATUS_LINE, SW_HIDE);
  ShowItem(dialog, ID_METER, SW_SHOW);
  MeterVisible = 1;
}

static void PrepareProgress(HWND dialog) {
  ClearStatusLine(dialog);
  MeterVisible = 0;
  HWND meter = GetItem(dialog, ID_METER);
  if (meter != nullptr) {
    SendMessageA(meter, MTR_SETPOS, 0, 0);
    SendMessageA(meter, MTR_SETRANGE, METER_FULL_RANGE, 0);
    ProgressTimer = 0;
    bool large = static_cast<int32_t>(SfxHeader.EndRecordOffset) >= METER_AT_ONCE_OFFSET;
    if (!large && !(SfxHeader.Flags & SFX_FLAG_SPANNED)) {
      ProgressTimer = SetTimer(dialog, METER_TIMER_ID, METER_TIMER_DELAY, nullptr);
    }
    if (ProgressTimer == 0) ShowMeterInsteadOfStatus(dialog);
  }
  BytesDone = 0;
  LastMeterBytes = 0;
}

static void StopProgressTimer(HWND dialog) {
  if (ProgressTimer != 0) KillTimer(dialog, METER_TIMER_ID);
  ProgressTimer = 0;
}

static void EndProgress(HWND dialog) {
  StopProgressTimer(dialog);
  SendItemMessage(dialog, ID_METER, MTR_SETPOS, METER_FULL_RANGE, 0);
  Repaint(dialog);
  // MeterVisible is only ever set once the meter was found.
  if (MeterVisible) ShowItem(dialog, ID_METER, SW_HIDE);
  Repaint(dialog);
  ClearStatusLine(dialog);
}

static void ReportResult(HWND dialog, int code) {
  if (code != RUN_COMPLETED) {
    SetItemText(dialog, ID_STATUS_LINE, GetMessageText(MSG_UNZIP_ABORTED));
    EndDialog(dialog, 1);
    return;
  }
  const char* text = FormatMessageText(MSG_FILES_UNZIPPED, FileCount);
  SetItemText(dialog, ID_STATUS_LINE, text);
  if (AutoMode) {
    PostMessageA(dialog, WM_COMMAND, ID_CLOSE_BUTTON, 0);
  } else {
    ShowMessageBox(text, MB_OK_ONLY);
  }
}

void RunUnzip(HWND dialog) {
  MakeCloseTheDefault(dialog);
  OverwriteDefault = static_cast<uint32_t>(SendItemMessage(dialog, ID_OVERWRITE_CHECK, BM_GETCHECK, 0, 0));
  if (TakeTargetFolder(dialog)) {
    PrepareProgress(dialog);
    if (AskPassword(dialog) != 0) {
      FileCount = 0;
      int code = UnzipArchive();
      EndProgress(dialog);
      ReportResult(dialog, code);
    }
  }
  EnableUnzip(dialog);
}

void OnMeterTimer(HWND dialog) {
  if (GetLastActivePopup(dialog) != dialog) return;
  StopProgressTimer(dialog);
  if (GetItem(dialog, ID_METER) == nullptr || !UnzipRunning) return;
  if (BytesDone >= SfxHeader.TotalSize / METER_LATE_SHARE) return;
  ShowMeterInsteadOfStatus(dialog);
  PlatformInvalidateItem(dialog, ID_METER);
}
