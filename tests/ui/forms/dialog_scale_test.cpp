// The report dialog scaled on a real X server with a window manager: at 2, on a screen
// smaller than the scaled window (1920 x 1080), it stays inside the screen with its caption
// band reachable; at 1.25, 1.5 and 2 its texts and pictures are drawn at device resolution:
// a text region differs from itself halved and doubled again by nearest neighbour, which
// a pixel-doubled 1x rendering does not.
#include "support/peer_process.h"
#include "support/temp_dir.h"
#include "support/window_manager.h"
#include "support/xvfb_server.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QImage>
#include <QThread>

namespace tolvex::forms {
namespace {

using test::PeerProcess;

// Pixels of the region that a nearest-neighbour halving and doubling changes.
int LostByHalving(const QImage& screen, const QRect& region) {
  const QImage part = screen.copy(region).convertToFormat(QImage::Format_RGB32);
  const QImage half = part.scaled(part.width() / 2, part.height() / 2, Qt::IgnoreAspectRatio, Qt::FastTransformation);
  const QImage back = half.scaled(part.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
  int lost = 0;
  for (int y = 0; y < part.height(); ++y)
    for (int x = 0; x < part.width(); ++x) lost += part.pixel(x, y) != back.pixel(x, y) ? 1 : 0;
  return lost;
}

class DialogScaleTest : public testing::Test {
 protected:
  DialogScaleTest() : x_(1920, 1080), wm_(x_) {}

  // Starts the dialog at `scale` and photographs it; false when it did not come up.
  bool ShowAtScale(double scale) {
    scale_ = scale;
    dialog_ = std::make_unique<PeerProcess>(QStringLiteral("env"),
                                            x_.Env() << QStringLiteral("QT_QPA_PLATFORM=xcb")
                                                     << (QStringLiteral("QT_SCALE_FACTOR=") + QString::number(scale))
                                                     << QStringLiteral("LANG=en_US.UTF-8") << QStringLiteral("LC_ALL=")
                                                     << QStringLiteral(DIALOG_WINDOW_FIXTURE)
                                                     << QStringLiteral(TOLVEX_PRODUCT_DIR),
                                            120);
    window_ = x_.WaitForWindow(QStringLiteral("^Application terminated$"));
    if (window_.isEmpty()) return false;
    QThread::msleep(1000);  // painted
    frame_ = x_.Geometry(window_);
    const QString shot = dir_.File(QStringLiteral("scale%1.png").arg(scale));
    if (!x_.Screenshot(shot)) return false;
    screen_ = QImage(shot);
    return !screen_.isNull();
  }
  // A region of the dialog given in its 96 dpi design pixels.
  QRect Design(int left, int top, int width, int height) const {
    return QRect(frame_.topLeft() + QPoint(left, top) * scale_, QSize(width, height) * scale_);
  }
  // A count of changed pixels found in a region at scale 2, for the region at this scale.
  int AtScale(int count_at_2) const { return static_cast<int>(count_at_2 * scale_ * scale_ / 4); }

  test::TempDir dir_;
  test::XvfbServer x_;
  test::WindowManager wm_;
  double scale_ = 1;
  std::unique_ptr<PeerProcess> dialog_;
  QString window_;
  QRect frame_;
  QImage screen_;
};

TEST_F(DialogScaleTest, OnAScreenSmallerThanTheScaledDialogItStaysInsideWithItsCaptionBand) {
  ASSERT_TRUE(ShowAtScale(2));
  EXPECT_EQ(frame_.size(), QSize(1440, 1110));
  EXPECT_GE(frame_.top(), 0) << "the caption band is above the top edge";
  EXPECT_GE(frame_.left(), 0);
  EXPECT_LE(frame_.right(), 1919);
  // The rich texts are Qt's own text drawing: sharp at device resolution.
  EXPECT_GT(LostByHalving(screen_, Design(49, 195, 520, 40)), 200) << "the second text is a doubled 1x rendering";
}

// Owner-drawn labels, button captions, the caption band, the close cross and the stop
// picture are drawn at device resolution at whole and fractional ratios alike.
TEST_F(DialogScaleTest, OwnerDrawnTextsAndPicturesAreDrawnAtDeviceResolution) {
  for (const double scale : {1.25, 1.5, 2.0}) {
    SCOPED_TRACE(scale);
    ASSERT_TRUE(ShowAtScale(scale));
    EXPECT_GT(LostByHalving(screen_, Design(49, 74, 300, 24)), AtScale(200)) << "the heading label";
    EXPECT_GT(LostByHalving(screen_, Design(49, 284, 380, 22)), AtScale(200)) << "the e-mail label";
    EXPECT_GT(LostByHalving(screen_, Design(551, 500, 80, 18)), AtScale(100)) << "the Send now caption";
    EXPECT_GT(LostByHalving(screen_, Design(669, 8, 45, 26)), AtScale(20)) << "the close cross";
    EXPECT_GT(LostByHalving(screen_, Design(8, 4, 300, 30)), AtScale(100)) << "the caption band";
    EXPECT_GT(LostByHalving(screen_, Design(586, 74, 84, 84)), AtScale(100)) << "the stop picture";
    dialog_.reset();
  }
}

}  // namespace
}  // namespace tolvex::forms
