// Build tool: renders the application's SVG icon into one PNG of a given size.
//   orvanta-render-icon <icon.svg> <size> <output.png>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/qt/app_icon.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s <icon.svg> <size> <output.png>\n", argv[0]);
    return 2;
  }
  // A build machine may have no display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  QFile file(QString::fromLocal8Bit(argv[1]));
  if (!file.open(QIODevice::ReadOnly)) {
    std::fprintf(stderr, "Could not read %s: %s\n", argv[1], file.errorString().toLocal8Bit().constData());
    return 1;
  }
  const int size = std::atoi(argv[2]);
  const QImage image = orvanta::host::qt::render_icon(file.readAll(), size);
  if (image.isNull()) {
    std::fprintf(stderr, "Could not render %s at %s pixels\n", argv[1], argv[2]);
    return 1;
  }
  if (!image.save(QString::fromLocal8Bit(argv[3]), "PNG")) {
    std::fprintf(stderr, "Could not write %s\n", argv[3]);
    return 1;
  }
  return 0;
}
