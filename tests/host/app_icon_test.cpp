// The application icon rendered from its SVG: the picture fills the square inside a transparent
// rounded margin at every size, and a broken SVG gives no image rather than a blank one.
#include "host/qt/app_icon.h"

#include <gtest/gtest.h>

#include <QFile>

#include "qt_app.h"

namespace orvanta::host::qt {
namespace {

QByteArray app_svg() {
  QFile file(QStringLiteral(ORVANTA_SOURCE_DIR "/resources/icons/app.orvanta.Orvanta.svg"));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  return file.readAll();
}

TEST(AppIcon, RendersTheSvgIntoATransparentSquareOfEachSize) {
  testing::ensure_qt_application();
  const QByteArray svg = app_svg();
  for (int size : {16, 48, 512}) {
    const QImage image = render_icon(svg, size);
    ASSERT_FALSE(image.isNull()) << size;
    EXPECT_EQ(image.size(), QSize(size, size));
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << size;
    EXPECT_EQ(qAlpha(image.pixel(size - 1, size - 1)), 0) << size;
    EXPECT_EQ(qAlpha(image.pixel(size / 2, size / 2)), 255) << size;
  }
}

TEST(AppIcon, AnInvalidSvgGivesNoImage) {
  testing::ensure_qt_application();
  EXPECT_TRUE(render_icon("<svg", 48).isNull());
  EXPECT_TRUE(render_icon(app_svg(), 0).isNull());
  EXPECT_TRUE(icon_from_svg("not an svg").isNull());
}

TEST(AppIcon, TheWindowIconOffersSmallAndLargeSizes) {
  testing::ensure_qt_application();
  const QList<QSize> sizes = icon_from_svg(app_svg()).availableSizes();
  EXPECT_TRUE(sizes.contains(QSize(16, 16)));
  EXPECT_TRUE(sizes.contains(QSize(48, 48)));
  EXPECT_TRUE(sizes.contains(QSize(512, 512)));
}

}  // namespace
}  // namespace orvanta::host::qt
