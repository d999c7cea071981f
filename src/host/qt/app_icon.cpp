/*
 * Draws one SVG into square images at a fixed list of sizes and gathers them into an icon. Drawing
 * is kept apart from the QPixmap step, since pixmaps belong to the main thread while images do
 * not.
 */
#include "host/qt/app_icon.h"

#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

namespace orvanta::host::qt {

QImage render_icon(const QByteArray& svg, int size) {
  QSvgRenderer renderer(svg);
  if (!renderer.isValid() || size <= 0) return {};
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  // A new QImage holds uninitialised pixels, which would show wherever the SVG draws nothing.
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  renderer.render(&painter, QRectF(0, 0, size, size));
  // The painter must let go of the image before it is returned.
  painter.end();
  return image;
}

std::vector<QImage> render_icon_sizes(const QByteArray& svg) {
  std::vector<QImage> images;
  for (int size : {16, 24, 32, 48, 64, 128, 256, 512}) {
    QImage image = render_icon(svg, size);
    if (!image.isNull()) images.push_back(std::move(image));
  }
  return images;
}

QIcon icon_from_images(const std::vector<QImage>& images) {
  QIcon icon;
  for (const QImage& image : images) icon.addPixmap(QPixmap::fromImage(image));
  return icon;
}

QIcon icon_from_svg(const QByteArray& svg) { return icon_from_images(render_icon_sizes(svg)); }

}  // namespace orvanta::host::qt
