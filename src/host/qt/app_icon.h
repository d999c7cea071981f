#pragma once
// The application's icon comes from one SVG: the window icon is rendered from it at start, and the
// installed PNGs and the macOS icon set are rendered from it at build time by the same code.
#include <QByteArray>
#include <QIcon>
#include <QImage>
#include <vector>

namespace orvanta::host::qt {

// `svg` drawn into a transparent square of `size` pixels; a null image when `svg` is not a valid SVG.
QImage render_icon(const QByteArray& svg, int size);

// `svg` drawn at the sizes window managers and task switchers ask for; empty when `svg` is not a
// valid SVG. Only images, so any thread may draw them.
std::vector<QImage> render_icon_sizes(const QByteArray& svg);

// An icon holding those images; on the main thread.
QIcon icon_from_images(const std::vector<QImage>& images);

// An icon holding `svg` at those sizes; on the main thread.
QIcon icon_from_svg(const QByteArray& svg);

}  // namespace orvanta::host::qt
