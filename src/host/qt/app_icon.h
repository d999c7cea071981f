#pragma once
// The application's icon comes from one SVG: the window icon is rendered from it at start, and the
// installed PNGs and the macOS icon set are rendered from it at build time by the same code.
#include <QByteArray>
#include <QIcon>
#include <QImage>

namespace orvanta::host::qt {

// `svg` drawn into a transparent square of `size` pixels; a null image when `svg` is not a valid SVG.
QImage render_icon(const QByteArray& svg, int size);

// An icon holding `svg` at the sizes window managers and task switchers ask for.
QIcon icon_from_svg(const QByteArray& svg);

}  // namespace orvanta::host::qt
