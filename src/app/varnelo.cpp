#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationDisplayName("Varnelo");
  QWidget w;
  w.setWindowTitle("Varnelo v1.3.4");
  w.resize(753, 453);
  w.show();
  return app.exec();
}
