// What screen readers learn about the components whose Qt defaults say too little: the
// drop-down list is named by its label (Qt names it by its current entry on this platform), a
// picture is an image with a name, a form is a window and a panel a pane, a message for them
// is a notification, the grid a table whose header cells are buttons (GridAccessible.h), and
// what they do to a check box waits, as a click does, while the program is busy.
#pragma once

// Installs the component layer's accessible interfaces; the components call it when they are
// made, so it is in place before anyone asks about them. Repeated calls do nothing.
void InstallComponentAccessibility();
