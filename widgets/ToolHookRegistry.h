#pragma once
// Process-wide hook procedures through which floating tool windows follow the
// application's activation, the placing and showing of forms and the
// destruction of windows. One application-wide event filter serves them; it
// is installed while any of its three event groups is in use and removed
// when none is.
//
// Each procedure has a use count and a set of codes. The codes are served by
// three event groups with use counts of their own: activation and changes of
// a form's place (codes 0 and 1), window destruction (code 2) and mouse moves
// (code 3). Forms are top-level windows and the sub-windows of a
// multiple-document area; for code 1 the procedure gets the event that says
// what changed: Move, Resize, Show, Hide, WindowStateChange, or
// ContentsRectChange for a new frame. A procedure is called only for codes
// whose group is installed, in registration order; an exception it throws is
// dropped and the next procedure is still called.
class QEvent;
class QWidget;

namespace qm {

enum THookProcCode {
  hpActivateApp = 0,       // the application became active or inactive (window: none)
  hpWindowPosChanged = 1,  // a form moved, was resized, shown or hidden, or changed its state or frame
  hpWindowDestroyed = 2,   // a top-level window is about to lose its native window
  hpMouseMove = 3,         // a mouse move reached a widget
};

// A bit set over THookProcCode.
using THookProcCodes = unsigned;
constexpr THookProcCodes hookCode(THookProcCode code) { return 1u << unsigned(code); }

using THookProc = void (*)(THookProcCode code, QWidget *window, QEvent *event);

// A procedure already registered gets its use count raised and keeps its
// codes; a new one is added with use count 1. Unless `deferInstall`, the
// event groups serving the codes get their use counts raised.
void RegisterHookProc(THookProc proc, THookProcCodes codes, bool deferInstall = false);
// Lowers the use count, removing the procedure at 0, and lowers the use
// counts of the event groups serving its codes (not below 0).
void UnregisterHookProc(THookProc proc);

// Whether the application-wide event filter is installed.
bool HookFilterInstalled();

}  // namespace qm
