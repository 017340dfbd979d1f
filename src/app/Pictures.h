// The program's own pictures: the header's folder and disk drive, and the window icon.
#pragma once

#include <vector>

#include "vcl/Graphics.h"

// An open yellow folder, 48 x 48, on a transparent background.
TBitmap OpenFolderPicture();
// A hard-disk drive seen from the front, 48 x 22, on a transparent background.
TBitmap DiskDrivePicture();
// The program's icon: a yellow and blue pie, drawn for each of the theme's usual sizes, so the
// window, the desktop's menus and the icon theme show one picture.
TIcon ProgramIcon();
// The sizes the icon is drawn in: the icon theme's usual ones, 16 to 256 pixels.
const std::vector<int>& ProgramIconSizes();
// The icon drawn at `size` x `size` pixels on a transparent background.
TBitmap ProgramIconImage(int size);
