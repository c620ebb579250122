// Renders the gallery of the controls into one PNG.
#include "gallery.h"

#include "ui/controls/fonts.h"

#include <QApplication>
#include <QEnterEvent>
#include <QFont>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <map>
#include <utility>
#include <vector>

namespace tolvex::gallery {
namespace {

struct Section {
  QString title;
  TSectionMaker maker;
};

// The map is a local static because sections register while other files' constants are being
// initialised, in an order that is not fixed between files; it is thus constructed by whichever
// call comes first. The key sorts by order and then by title, and a multimap keeps two sections
// whose keys are equal.
std::multimap<std::pair<int, QString>, Section>& Sections() {
  static std::multimap<std::pair<int, QString>, Section> sections;
  return sections;
}

}  // namespace

bool RegisterSection(int order, const QString& title, TSectionMaker maker) {
  Sections().emplace(std::make_pair(order, title), Section{title, std::move(maker)});
  return true;
}

// Sends an enter event followed by a move without buttons, so widgets that react to either one see
// the mouse. The events are delivered directly and handled before this returns.
void Hover(QWidget* widget) {
  const QPointF at(2, 2);
  QEnterEvent enter(at, widget->mapToGlobal(at), widget->mapToGlobal(at));
  QApplication::sendEvent(widget, &enter);
  QMouseEvent move(QEvent::MouseMove, QPointF(3, widget->height() / 2.0), widget->mapToGlobal(QPointF(3, 3)),
                   Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(widget, &move);
}

// No release follows, so the button is still down when the picture is taken.
void Press(QWidget* widget) {
  const QPointF at(3, widget->height() / 2.0);
  QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(widget, &press);
}

}  // namespace tolvex::gallery

int main(int argc, char** argv) {
  using namespace tolvex;
  // Has to come before QApplication is constructed, as that is when Qt picks its platform plugin.
  // A value already set in the environment wins.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  controls::InstallFontSubstitutions();
  const QString output = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("controls-gallery.png");

  constexpr int kMargin = 16;
  constexpr int kGap = 14;
  constexpr int kTitleWidth = 150;
  const QFont title_font = controls::FontFromHeight(QStringLiteral("Segoe UI"), -14, true);
  const QFont label_font = controls::FontFromHeight(QStringLiteral("Tahoma"), -11);

  struct Row {
    QString title;
    std::vector<std::pair<QString, QImage>> images;
  };
  std::vector<Row> rows;
  // Parent of the samples and not shown itself. It must outlive the loop below, since the makers
  // put their widgets on it and it deletes its children at the end.
  QWidget host;
  host.resize(1200, 800);
  for (auto& [key, section] : gallery::Sections()) {
    Row row{section.title, {}};
    for (gallery::TSample& sample : section.maker(&host)) {
      // Runs directly before the grab, so a state set here is what the image shows.
      if (sample.prepare) sample.prepare(sample.widget);
      row.images.emplace_back(sample.label, sample.widget->grab().toImage());
    }
    rows.push_back(std::move(row));
  }
  // The first pass only measures the sheet. Two images of 110 x 34 give a row width of 16 + 150 +
  // 2 * (110 + 14) = 414, so the sheet is at least 430 wide, and the row adds 34 + 18 + 14 = 66 to
  // the height.
  int width = 0;
  int height = kMargin;
  for (const Row& row : rows) {
    int w = kMargin + kTitleWidth;
    int h = 0;
    for (const auto& [label, image] : row.images) {
      // An image narrower than 60 still takes up 60, leaving some room for its label.
      w += std::max(image.width(), 60) + kGap;
      h = std::max(h, image.height());
    }
    width = std::max(width, w + kMargin);
    height += h + 18 + kGap;
  }
  QImage sheet(width, height + kMargin, QImage::Format_RGB32);
  sheet.fill(QColor(0xE9, 0xEC, 0xEF));
  QPainter painter(&sheet);
  int y = kMargin;
  // The drawing pass must advance x and y by the same amounts as the measuring pass, or rows would
  // run off the sheet.
  for (const Row& row : rows) {
    painter.setFont(title_font);
    painter.setPen(QColor(0x2D, 0x2D, 0x2D));
    painter.drawText(QRect(kMargin, y, kTitleWidth - 8, 40), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                     row.title);
    int x = kMargin + kTitleWidth;
    int h = 0;
    painter.setFont(label_font);
    for (const auto& [label, image] : row.images) {
      painter.drawImage(x, y, image);
      painter.setPen(QColor(0x55, 0x55, 0x55));
      // The text position is a baseline, 13 pixels below the image and inside the 18 reserved for
      // labels.
      painter.drawText(QPoint(x, y + image.height() + 13), label);
      x += std::max(image.width(), 60) + kGap;
      h = std::max(h, image.height());
    }
    y += h + 18 + kGap;
  }
  // Painting has to be finished before the image is saved.
  painter.end();
  if (!sheet.save(output, "PNG")) {
    std::fprintf(stderr, "control_gallery: cannot write %s\n", qPrintable(output));
    return 1;
  }
  std::printf("%s: %dx%d, %zu sections\n", qPrintable(output), sheet.width(), sheet.height(), rows.size());
  return 0;
}
