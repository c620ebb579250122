// The built-in pictures of the control set, drawn pixel by pixel.
#pragma once

#include <QImage>
#include <QString>

#include <vector>

namespace draw_builtin_images {

struct Picture {
  QString name;         // resource name as the controls ask for it
  bool bitmap = false;  // a bitmap (.bmp) rather than a PNG
  QImage image;
};

std::vector<Picture> DrawAllPictures();

}  // namespace draw_builtin_images
