// The program's own pictures: the header's folder and disk drive, and the window icon.
#pragma once

#include <QIcon>
#include <QImage>

// An open yellow folder, 48 x 48, on a transparent background.
QImage OpenFolderPicture();
// A hard-disk drive seen from the front, 48 x 22, on a transparent background.
QImage DiskDrivePicture();
// The program's icon: a yellow and blue pie, at 16, 32 and 48 pixels.
QIcon ProgramIcon();
