/*
 * Draws the built-in control pictures in code and returns them as a list of named images. The
 * small signs are set pixel by pixel, from lines or from rows of text used as stencils, so they
 * come out the same on each run, while the round shapes of the switches and the stop sign use an
 * antialiased painter. The drawing functions take colours as arguments where a picture has several
 * states, and the last function pairs colours with names. Names matter to the caller, which uses
 * them as file names.
 */
#include "pictures.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <cstdlib>

namespace draw_builtin_images {

namespace {

// Splits a 0xRRGGBB number into opaque channels: 0x0385C6 becomes red 3, green 133, blue 198.
QColor Hex(unsigned rrggbb) { return QColor((rrggbb >> 16) & 0xFF, (rrggbb >> 8) & 0xFF, rrggbb & 0xFF); }

// Moves each channel from face towards ink by the given share, 0 giving face and 1 giving ink.
// From 255 to 30 at 0.35 it is 255 - 78.75, rounded to 176.
QColor Mix(const QColor& face, const QColor& ink, double amount) {
  auto c = [&](int a, int b) { return static_cast<int>(std::lround(a + (b - a) * amount)); };
  return QColor(c(face.red(), ink.red()), c(face.green(), ink.green()), c(face.blue(), ink.blue()));
}

QImage Canvas(int w, int h, const QColor& face) {
  QImage image(w, h, QImage::Format_ARGB32);
  image.fill(face);
  return image;
}

// The fill is needed because a new QImage holds uninitialised pixels.
QImage Transparent(int w, int h) {
  QImage image(w, h, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  return image;
}

// Points outside the image are dropped, so lines and stencils may overhang an edge. The pixel is
// replaced, not blended.
void Set(QImage& image, int x, int y, const QColor& color) {
  if (x >= 0 && y >= 0 && x < image.width() && y < image.height()) image.setPixelColor(x, y, color);
}

// Both ends are included, so 17 to 26 paints ten pixels; a start beyond the end paints nothing.
void HLine(QImage& image, int x0, int x1, int y, const QColor& color) {
  for (int x = x0; x <= x1; ++x) Set(image, x, y, color);
}

void VLine(QImage& image, int x, int y0, int y1, const QColor& color) {
  for (int y = y0; y <= y1; ++y) Set(image, x, y, color);
}

// The corners are painted twice, which does no harm because Set overwrites.
void Outline(QImage& image, int x0, int y0, int x1, int y1, const QColor& color) {
  HLine(image, x0, x1, y0, color);
  HLine(image, x0, x1, y1, color);
  VLine(image, x0, y0, y1, color);
  VLine(image, x1, y0, y1, color);
}

// Marks '#' of the rows with the colour, the rows' top-left at (x, y).
void Pattern(QImage& image, int x, int y, std::initializer_list<const char*> rows, const QColor& color) {
  int row = 0;
  for (const char* line : rows) {
    for (int col = 0; line[col]; ++col) {
      // Other characters leave the pixel alone, so a stencil can be laid over a finished
      // background.
      if (line[col] == '#') Set(image, x + col, y + row, color);
    }
    ++row;
  }
}

// System buttons: 45 x 26, the sign inside x 17..26.
const QColor kInk = Hex(0x1E1E1E);

QImage MinButton(const QColor& face) {
  QImage image = Canvas(45, 26, face);
  HLine(image, 17, 26, 14, kInk);
  return image;
}

QImage MaxButton(const QColor& face) {
  QImage image = Canvas(45, 26, face);
  // Ends are inclusive, so this is a 10 x 10 square.
  Outline(image, 17, 9, 26, 18, kInk);
  return image;
}

QImage RestoreButton(const QColor& face) {
  QImage image = Canvas(45, 26, face);
  Outline(image, 17, 10, 25, 16, kInk);  // the front window
  HLine(image, 20, 28, 8, kInk);         // the back window, where the front one leaves it visible
  VLine(image, 28, 8, 14, kInk);
  // The back window spans x 20..28 and y 8..14. Its left side stops at y 9 because the front
  // window's top edge is at 10, and its bottom starts at x 26 because the front's right edge is at
  // 25.
  VLine(image, 20, 8, 9, kInk);
  HLine(image, 26, 28, 14, kInk);
  return image;
}

// A 10 x 10 cross at x 17..26, y 9..18: one-pixel diagonals with softer pixels beside them.
QImage CloseButton(const QColor& face, const QColor& ink) {
  QImage image = Canvas(45, 26, face);
  // Mixed from the two colours passed in, so the soft pixels suit a light sign on a dark face as
  // well as the reverse.
  const QColor edge = Mix(face, ink, 0.35);
  for (int v = 0; v < 10; ++v) {
    for (int u = 0; u < 10; ++u) {
      // Distance to the nearer diagonal, counted along a row. At v = 3 the ink falls on u = 3 and
      // u = 6, the softer colour on 2, 4, 5 and 7, and the remaining pixels keep the face.
      const int d = std::min(std::abs(u - v), std::abs(u + v - 9));
      if (d == 0)
        Set(image, 17 + u, 9 + v, ink);
      else if (d == 1)
        Set(image, 17 + u, 9 + v, edge);
    }
  }
  return image;
}

QImage HelpButton(const QColor& ink) {
  QImage image = Transparent(14, 12);
  Pattern(image, 0, 0,
          {"              ", "    #####     ", "   ##   ##    ", "   ##   ##    ", "        ##    ", "       ##     ",
           "      ##      ", "      ##      ", "              ", "      ##      ", "      ##      ", "              "},
          ink);
  return image;
}

QImage HeartButton(const QColor& ink) {
  QImage image = Transparent(14, 12);
  Pattern(image, 0, 0,
          {"              ", "  ####  ####  ", " ############ ", " ############ ", " ############ ", "  ##########  ",
           "   ########   ", "    ######    ", "     ####     ", "      ##      ", "              ", "              "},
          ink);
  return image;
}

// The caption icon: a blue disc with a light centre, and its opacity mask.
QImage TitleBarIcon() {
  QImage image(16, 16, QImage::Format_RGB888);
  image.fill(Hex(0x0385C6));
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      // The centre of 16 pixels lies between the seventh and eighth index, hence 7.5. Pixel (7, 7)
      // is 0.7 away and white, (4, 7) is 3.5 away and falls in the pale ring, and (3, 7) at 4.5
      // stays blue.
      const double r = std::hypot(x - 7.5, y - 7.5);
      if (r < 3.0)
        image.setPixelColor(x, y, Hex(0xFFFFFF));
      else if (r < 4.0)
        image.setPixelColor(x, y, Hex(0x9AD3F0));
    }
  }
  return image;
}

// Holds the icon's opacity as grey levels, since the RGB888 icon has no alpha channel. The blue
// fills the whole icon square; its round outline comes from this mask.
QImage TitleBarIconMask() {
  QImage mask(16, 16, QImage::Format_Indexed8);
  mask.setColorCount(256);
  // With grey i at index i, the index written below is also the opacity.
  for (int i = 0; i < 256; ++i) mask.setColor(i, qRgb(i, i, i));
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      const double r = std::hypot(x - 7.5, y - 7.5);
      // Full opacity up to a radius of 7, fading to none at 8. Pixel (0, 7) lies 7.52 from the
      // centre and gets 0.48, stored as 123; the corners, at 10.6, get 0.
      const double opacity = std::clamp(8.0 - r, 0.0, 1.0);
      mask.setPixel(x, y, static_cast<uint>(std::lround(opacity * 255)));
    }
  }
  return mask;
}

// Check boxes: 17 x 17 squares with rounded corners.
struct BoxColors {
  QColor border;
  QColor fill;
};

// The fill goes down first, since the four corner dots at (1, 1) and its mirror images replace
// filled pixels. The border lines run only from 2 to 14, leaving three transparent pixels in each
// corner, which makes the square look rounded.
QImage CheckBox(const BoxColors& colors, bool checked) {
  QImage image = Transparent(17, 17);
  for (int y = 1; y < 16; ++y) HLine(image, 1, 15, y, colors.fill);
  HLine(image, 2, 14, 0, colors.border);
  HLine(image, 2, 14, 16, colors.border);
  VLine(image, 0, 2, 14, colors.border);
  VLine(image, 16, 2, 14, colors.border);
  for (const auto& [x, y] : {std::pair{1, 1}, {15, 1}, {1, 15}, {15, 15}}) Set(image, x, y, colors.border);
  if (checked) {
    Pattern(image, 0, 0,
            {"                 ", "                 ", "                 ", "                 ", "            ##   ",
             "           ###   ", "          ###    ", "   ##    ###     ", "   ###  ###      ", "    ######       ",
             "     ####        ", "      ##         "},
            Hex(0xFFFFFF));
  }
  return image;
}

// Switch-like boxes: 33 x 16 rounded tracks with a round knob.
QImage ModeBox(const BoxColors& colors, bool checked) {
  QImage image = Transparent(33, 16);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing, true);
  QPainterPath track;
  // The half-pixel offset puts a pen of width 1 exactly on the outer pixel row. A radius of 7.5 is
  // half the height of 15, so the ends are half circles.
  track.addRoundedRect(QRectF(0.5, 0.5, 32, 15), 7.5, 7.5);
  painter.setPen(QPen(colors.border, 1));
  // A checked track is filled with the border colour, so the fill colour matters only when
  // unchecked. The knob colour below switches the other way, to stand out from the track.
  painter.setBrush(checked ? colors.border : colors.fill);
  painter.drawPath(track);
  painter.setPen(Qt::NoPen);
  painter.setBrush(checked ? Hex(0xFFFFFF) : colors.border);
  // The knob keeps 3 pixels from the image edge on either side: it spans 3..13 when off and 20..30
  // of 33 when on.
  painter.drawEllipse(checked ? QRectF(20, 3, 10, 10) : QRectF(3, 3, 10, 10));
  return image;
}

// Combo box arrows: 8 x 10, a downward triangle centred vertically.
QImage ComboArrow(const QColor& ink) {
  QImage image = Transparent(8, 10);
  // Each row loses a pixel at both ends: x 0..7 at y 3, then 1..6, 2..5 and 3..4 at y 6. Three
  // rows stay empty above and three below.
  for (int row = 0; row < 4; ++row) HLine(image, row, 7 - row, 3 + row, ink);
  return image;
}

// The dialog's 86 x 86 stop sign: a red disc with a white exclamation mark.
QImage StopPicture() {
  QImage image = Transparent(86, 86);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setPen(Qt::NoPen);
  painter.setBrush(Hex(0xE2433A));
  painter.drawEllipse(QRectF(1, 1, 84, 84));
  painter.setBrush(Hex(0xFFFFFF));
  // The bar and the dot below it are both centred on x 43, the middle of the 86 pixels. The radius
  // of 6 is half the bar's width and rounds its ends fully.
  painter.drawRoundedRect(QRectF(37, 18, 12, 34), 6, 6);
  painter.drawEllipse(QRectF(36.5, 57, 13, 13));
  return image;
}

// The hand cursor shown over links: a black-outlined white hand on a transparent 32 x 32
// picture, the tip of the pointing finger at (5, 0) (the cursor's hot spot).
QImage HandCursor() {
  QImage image = Transparent(32, 32);
  // '#' is the black outline, '.' the white inside, and a space stays transparent. Shifting these
  // rows would move the fingertip away from the hot spot.
  const char* const rows[] = {"     ##          ", "    #..#         ", "    #..#         ", "    #..#         ",
                              "    #..#         ", "    #..###       ", "    #..#..###    ", "    #..#..#..##  ",
                              " ## #..#..#..#.# ", "#..##........#..#", "#...#...........#", " #..............#",
                              "  #.............#", "  #.............#", "   #...........# ", "   #...........# ",
                              "    #.........#  ", "    #.........#  ", "     #.......#   ", "     #########   "};
  int y = 0;
  for (const char* row : rows) {
    for (int x = 0; row[x]; ++x) {
      if (row[x] == '#')
        Set(image, x, y, Hex(0x000000));
      else if (row[x] == '.')
        Set(image, x, y, Hex(0xFFFFFF));
    }
    ++y;
  }
  return image;
}

}  // namespace

std::vector<Picture> DrawAllPictures() {
  std::vector<Picture> all;
  // The flag in the middle selects the file type: false is saved as PNG, true as BMP.
  auto png = [&](const char* name, QImage image) { all.push_back({QString::fromLatin1(name), false, image}); };
  auto bmp = [&](const char* name, QImage image) { all.push_back({QString::fromLatin1(name), true, image}); };

  const QColor white = Hex(0xFFFFFF);
  png("ZQMIN", MinButton(white));
  png("ZQMINHOVER", MinButton(Hex(0xECECEC)));
  png("ZQMAX", MaxButton(white));
  png("ZQMAXHOVER", MaxButton(Hex(0xEBEBEB)));
  png("ZQRESTORE", RestoreButton(white));
  png("ZQRESTOREHOVER", RestoreButton(Hex(0xEDEDED)));
  png("ZQCLOSE", CloseButton(white, kInk));
  png("ZQCLOSEHOVER", CloseButton(Hex(0xECECEC), kInk));
  png("ZQCLOSE_DARKNIGHT", CloseButton(Hex(0x221F23), Hex(0xD2D2D2)));
  png("ZQCLOSEHOVER_DARKNIGHT", CloseButton(Hex(0x343134), Hex(0xD2D2D2)));
  // These signs have a transparent ground, so their hover version changes the ink, whereas the
  // window buttons above change the face.
  png("ZQHELP", HelpButton(Hex(0x0385C6)));
  png("ZQHELPHOVER", HelpButton(Hex(0x039AC6)));
  png("ZQLIKE", HeartButton(Hex(0x0385C6)));
  png("ZQLIKEHOVER", HeartButton(Hex(0x039AC6)));
  png("ZQMENU", HeartButton(Hex(0x0385C6)));
  png("ZQMENUHOVER", HeartButton(Hex(0x039AC6)));
  bmp("ZQ_TB_ICON", TitleBarIcon());
  bmp("ZQ_TB_ICON_MASK", TitleBarIconMask());

  // Normal, hover, pressed, disabled.
  const BoxColors unchecked[4] = {
      {Hex(0xA6A6A6), white}, {Hex(0x04A9FB), white}, {Hex(0x026597), Hex(0xE6F4FC)}, {Hex(0xD5D8D9), Hex(0xF4F4F4)}};
  const BoxColors checked[4] = {{Hex(0x0385C6), Hex(0x0385C6)},
                                {Hex(0x04A9FB), Hex(0x04A9FB)},
                                {Hex(0x026597), Hex(0x026597)},
                                {Hex(0xCBE8F9), Hex(0xCBE8F9)}};
  // Same order as the two colour tables, because one index s picks both the name and the colours.
  const char* const states[4] = {"Norm", "Hover", "Click", "Dis"};
  // Makes 2 x 2 x 4 = 16 pictures. For mode 1, sel 1 and s 1 the name is chbHoverSel_Mode, drawn
  // as a switch in the checked hover colours; with all three at 0 it is chbNormNS, a plain empty
  // box.
  for (int mode = 0; mode < 2; ++mode) {
    for (int sel = 0; sel < 2; ++sel) {
      for (int s = 0; s < 4; ++s) {
        const QString name = QStringLiteral("chb%1%2%3")
                                 .arg(QLatin1String(states[s]), sel ? QStringLiteral("Sel") : QStringLiteral("NS"),
                                      mode ? QStringLiteral("_Mode") : QString());
        const BoxColors& colors = sel ? checked[s] : unchecked[s];
        all.push_back({name, false, mode ? ModeBox(colors, sel) : CheckBox(colors, sel)});
      }
    }
  }

  png("COMBOBUTTON", ComboArrow(Hex(0x0385C6)));
  png("COMBOBUTTONHOVER", ComboArrow(Hex(0x04A9FB)));
  png("COMBOBUTTONCLICK", ComboArrow(Hex(0x026597)));
  png("COMBOBUTTONDISABLED", ComboArrow(Hex(0xCBE8F9)));
  png("IMGSTOP", StopPicture());
  png("HANDRICH", HandCursor());
  return all;
}

}  // namespace draw_builtin_images
