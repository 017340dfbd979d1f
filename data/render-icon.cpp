// varnelo-render-icon SIZE FILE: writes the program's icon, drawn at SIZE x SIZE pixels, to FILE
// as a PNG, for the icon theme that an install fills.
#include <QGuiApplication>
#include <QImage>
#include <QString>
#include <cstdio>

#include "app/Pictures.h"

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  bool ok = false;
  const int size = argc == 3 ? QString(argv[1]).toInt(&ok) : 0;
  if (!ok || size < 1 || size > 1024) {
    std::fprintf(stderr, "usage: varnelo-render-icon SIZE FILE\n");
    return 2;
  }
  if (!ProgramIconImage(size).Image().save(QString::fromLocal8Bit(argv[2]), "PNG")) {
    std::fprintf(stderr, "varnelo-render-icon: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
