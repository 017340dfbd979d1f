// The desktop around the program's windows: what taskbars and pagers are told about them.
#pragma once

class QWindow;

namespace platform {

// Asks the window manager to leave a window that is about to be shown out of the taskbar and the
// pager: a window that belongs to the program's main window has no entry of its own. Does
// nothing where the desktop has no such notion (no X11 display).
void KeepOffTaskbar(QWindow* window);

}  // namespace platform
