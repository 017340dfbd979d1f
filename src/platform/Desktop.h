// The desktop around the program's windows: what taskbars and pagers are told about them, and
// what the display does with them.
#pragma once

class QWindow;

namespace platform {

// Asks the window manager to leave a window that is about to be shown out of the taskbar and the
// pager: a window that belongs to the program's main window has no entry of its own. Does
// nothing where the desktop has no such notion (no X11 display).
void KeepOffTaskbar(QWindow* window);

// Whether the windows live on a Wayland compositor. There a top-level window cannot place itself
// (the compositor does, and may hand the activation to it), a window of tooltip type with a
// transient parent becomes a popup placed relative to that parent that never takes the
// activation, and a window's opacity as a whole is not taken: a translucent window paints itself
// with alpha over a transparent background, which the compositor blends with what lies below.
bool CompositorPlacesWindows();

}  // namespace platform
