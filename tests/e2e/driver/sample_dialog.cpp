// A stand-in dialog for checking the driver's dialog commands under Wine:
// a modal #32770 dialog built from an in-memory template with a label, an
// edit box, a check box, a default button that shows the edit box's text
// in a message box, a Close button, a hidden and a disabled button. It
// ends with 10 plus the check box's state as its exit code.
#include <windows.h>
#include <string>
#include <vector>

namespace {
enum ControlId { kLabel = 101, kCheck = 102, kEdit = 106, kHidden = 113, kDisabled = 114 };
constexpr int kExitBase = 10;
constexpr WORD kButtonClass = 0x0080, kEditClass = 0x0081, kStaticClass = 0x0082;

class DialogTemplate {  // DLGTEMPLATE and DLGITEMTEMPLATE records, DWORD-aligned
 public:
  DialogTemplate(const wchar_t* title, short width, short height) {
    DLGTEMPLATE head = {};
    head.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER;
    head.cx = width;
    head.cy = height;
    Append(&head, sizeof head);
    Word(0);  // no menu
    Word(0);  // standard class
    Text(title);
    Word(8);
    Text(L"MS Shell Dlg");
  }
  void Add(WORD kind, int id, DWORD style, const wchar_t* text, short x, short y, short cx,
           short cy) {
    Align();
    DLGITEMTEMPLATE item = {};
    item.style = WS_CHILD | style;
    item.x = x;
    item.y = y;
    item.cx = cx;
    item.cy = cy;
    item.id = static_cast<WORD>(id);
    Append(&item, sizeof item);
    Word(0xFFFF);
    Word(kind);
    Text(text);
    Word(0);  // no creation data
    ++reinterpret_cast<DLGTEMPLATE*>(bytes_.data())->cdit;
  }
  const DLGTEMPLATE* Get() const { return reinterpret_cast<const DLGTEMPLATE*>(bytes_.data()); }

 private:
  void Append(const void* data, size_t size) {
    const auto* from = static_cast<const char*>(data);
    bytes_.insert(bytes_.end(), from, from + size);
  }
  void Word(WORD value) { Append(&value, sizeof value); }
  void Text(const wchar_t* text) { Append(text, (wcslen(text) + 1) * sizeof(wchar_t)); }
  void Align() {
    while (bytes_.size() % 4) bytes_.push_back(0);
  }
  std::vector<char> bytes_;
};

std::wstring EditText(HWND dialog) {
  wchar_t text[261] = {};
  GetDlgItemTextW(dialog, kEdit, text, 261);
  return text;
}

INT_PTR CALLBACK SampleProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) return TRUE;
  if (message != WM_COMMAND) return FALSE;
  switch (LOWORD(wParam)) {
    case IDOK:
      MessageBoxW(dialog, EditText(dialog).c_str(), L"Sample", MB_OK | MB_ICONINFORMATION);
      return TRUE;
    case IDCANCEL:
      EndDialog(dialog, kExitBase + IsDlgButtonChecked(dialog, kCheck));
      return TRUE;
  }
  return FALSE;
}
}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  DialogTemplate layout(L"Sample Dialog", 200, 90);
  layout.Add(kStaticClass, kLabel, WS_VISIBLE | SS_LEFT, L"&Folder:", 7, 9, 40, 10);
  layout.Add(kEditClass, kEdit, WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, L"", 50,
             7, 143, 13);
  layout.Add(kButtonClass, kCheck, WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, L"&Overwrite", 7,
             27, 100, 10);
  layout.Add(kButtonClass, IDOK, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, L"&Go", 7, 69, 50,
             14);
  layout.Add(kButtonClass, IDCANCEL, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, L"&Close", 62, 69,
             50, 14);
  layout.Add(kButtonClass, kHidden, WS_TABSTOP | BS_PUSHBUTTON, L"&Hidden", 117, 69, 35, 14);
  layout.Add(kButtonClass, kDisabled, WS_VISIBLE | WS_DISABLED | BS_PUSHBUTTON, L"O&ff", 157, 69,
             36, 14);
  return static_cast<int>(DialogBoxIndirectParamW(instance, layout.Get(), nullptr, SampleProc, 0));
}
