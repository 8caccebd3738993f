// Reading a control's state (see control_state.h). The check state is
// asked for with BM_GETCHECK under a time limit; the default-button mark
// is the button's style.
#include "control_state.h"
#include "window_text.h"

namespace {
// Takes a snapshot of one control in ReadControl and writes such a snapshot as a single transcript
// event in RecordControl; nothing is kept between calls.
constexpr UINT kStateTimeoutMs = 2000;

bool IsButton(const ControlView& view) { return view.className == "Button"; }

bool Checked(HWND control) {
  DWORD_PTR state = 0;
  SendMessageTimeoutW(control, BM_GETCHECK, 0, 0, SMTO_ABORTIFHUNG, kStateTimeoutMs, &state);
  // Only BST_CHECKED counts: a three-state box in its indeterminate state is recorded as
  // unchecked.
  return state == BST_CHECKED;
}
}  // namespace

ControlView ReadControl(HWND control) {
  ControlView view;
  view.id = GetDlgCtrlID(control);
  view.className = ClassName(control);
  view.text = WindowText(control);
  view.visible = IsWindowVisible(control) != FALSE;
  view.enabled = IsWindowEnabled(control) != FALSE;
  // Other window classes give these style bits and messages their own meanings, so both flags stay
  // false for them.
  if (IsButton(view)) {
    // The type is a number, not a set of flags: BS_AUTOCHECKBOX (3) contains the bit of
    // BS_DEFPUSHBUTTON (1), so the masked value is compared whole.
    LONG type = GetWindowLongW(control, GWL_STYLE) & BS_TYPEMASK;
    view.isDefault = type == BS_DEFPUSHBUTTON;
    view.checked = Checked(control);
  }
  return view;
}

void RecordControl(Session& session, int id, const ControlView& view) {
  session.transcript.Write(JsonLine("control")
                               .number("id", id)
                               .text("class", view.className)
                               .text("text", view.text)
                               .flag("visible", view.visible)
                               .flag("enabled", view.enabled)
                               .flag("checked", view.checked)
                               .flag("default", view.isDefault));
}
