// The report dialog scaled on a real X server with a window manager: at 2, on a screen
// smaller than the scaled window (1920 x 1080), it stays inside the screen with its caption
// band reachable; at 1.25, 1.5 and 2 its texts and pictures, and those of the message box
// that follows "Send now", are drawn at device resolution:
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

// The share (in percent) of the region's inked columns that repeat the column before them
// exactly: a 1x rendering enlarged by nearest neighbour to a fractional ratio repeats every
// few columns (one in five at 1.25, one in three at 1.5).
int RepeatedColumnsPercent(const QImage& screen, const QRect& region) {
  const QImage part = screen.copy(region).convertToFormat(QImage::Format_RGB32);
  const QRgb paper = part.pixel(0, 0);
  int inked = 0;
  int repeated = 0;
  for (int x = 1; x < part.width(); ++x) {
    bool ink = false;
    bool same = true;
    for (int y = 0; y < part.height(); ++y) {
      ink = ink || part.pixel(x, y) != paper;
      same = same && part.pixel(x, y) == part.pixel(x - 1, y);
    }
    inked += ink ? 1 : 0;
    repeated += ink && same ? 1 : 0;
  }
  return inked == 0 ? 100 : repeated * 100 / inked;
}

class DialogScaleTest : public testing::Test {
 protected:
  DialogScaleTest() : x_(1920, 1080), wm_(x_) {}

  // Starts the dialog at `scale` and photographs it; false when it did not come up.
  bool ShowAtScale(double scale) {
    scale_ = scale;
    // The X server takes the last dialog's windows away only after its program has
    // ended: the search below must not find them.
    const QDeadlineTimer old_gone(10000);
    while (x_.HasWindow(QStringLiteral("^Application terminated$")) && !old_gone.hasExpired()) QThread::msleep(50);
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
    return Photograph(QStringLiteral("scale%1.png").arg(scale));
  }
  // Photographs the screen into screen_ (a second try when the first shot fails, as it
  // can while the window manager restacks).
  bool Photograph(const QString& name) {
    const QString shot = dir_.File(name);
    for (int attempt = 0; attempt < 3 && !x_.Screenshot(shot); ++attempt) QThread::msleep(500);
    screen_ = QImage(shot);
    return !screen_.isNull();
  }
  // Presses "Send now" as a person would (after a reading pause) and photographs the
  // message box that tells the outcome; false when it did not come up.
  bool ShowMessageBox() {
    QThread::msleep(1500);
    if (!x_.Key(QStringLiteral("Return"))) return false;
    const QDeadlineTimer deadline(20000);
    QString box;
    while (!deadline.hasExpired() && (box.isEmpty() || box == window_)) {
      box = wm_.ActiveWindow();
      QThread::msleep(50);
    }
    if (box.isEmpty() || box == window_) return false;
    QThread::msleep(1000);  // painted
    box_ = x_.Geometry(box);
    return Photograph(QStringLiteral("box%1.png").arg(scale_));
  }
  // A region of the dialog given in its 96 dpi design pixels.
  QRect Design(int left, int top, int width, int height) const { return Scaled(frame_, left, top, width, height); }
  // A region of the message box in design pixels; a negative left counts from the right.
  QRect Box(int left, int top, int width, int height) const {
    if (left < 0) left += static_cast<int>(box_.width() / scale_);
    return Scaled(box_, left, top, width, height);
  }
  QRect Scaled(const QRect& window, int left, int top, int width, int height) const {
    return QRect(window.topLeft() + QPoint(left, top) * scale_, QSize(width, height) * scale_);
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
  QRect box_;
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

// Owner-drawn labels, button captions, the caption bands, the close crosses and the stop
// picture of the dialog and its message box are drawn at device resolution at whole and
// fractional ratios alike.
TEST_F(DialogScaleTest, OwnerDrawnTextsAndPicturesAreDrawnAtDeviceResolution) {
  // A text: it changes when halved and doubled, and (at fractional ratios too) it is no
  // 1x rendering enlarged, whose columns repeat every few columns.
  auto expect_sharp_text = [this](const QRect& region, int lost_at_2, const char* what) {
    EXPECT_GT(LostByHalving(screen_, region), AtScale(lost_at_2)) << what;
    EXPECT_LT(RepeatedColumnsPercent(screen_, region), 10) << what;
  };
  for (const double scale : {1.25, 1.5, 2.0}) {
    SCOPED_TRACE(scale);
    ASSERT_TRUE(ShowAtScale(scale));
    expect_sharp_text(Design(49, 74, 300, 24), 200, "the heading label");
    expect_sharp_text(Design(49, 284, 380, 22), 200, "the e-mail label");
    expect_sharp_text(Design(551, 500, 80, 18), 100, "the Send now caption");
    expect_sharp_text(Design(8, 4, 300, 30), 100, "the caption band");
    EXPECT_GT(LostByHalving(screen_, Design(669, 8, 45, 26)), AtScale(20)) << "the close cross";
    EXPECT_GT(LostByHalving(screen_, Design(586, 74, 84, 84)), AtScale(100)) << "the stop picture";
    ASSERT_TRUE(ShowMessageBox());
    expect_sharp_text(Box(36, 6, 300, 28), 100, "the message box's caption band");
    expect_sharp_text(Box(226, 126, 50, 20), 40, "the OK caption");
    EXPECT_GT(LostByHalving(screen_, Box(-51, 8, 45, 26)), AtScale(20)) << "the message box's close cross";
    dialog_.reset();
  }
}

}  // namespace
}  // namespace tolvex::forms
