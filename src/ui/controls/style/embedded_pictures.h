// The built-in PNG pictures as decoded when the program was built (embed_pictures writes
// the table from src/ui/controls/style/images/*.png). Reached through LoadBuiltinPicture.
#pragma once

namespace tolvex::style {

struct TEmbeddedPicture {
  const char* name;  // the file's name without ".png", as written
  int width;
  int height;
  int bytes_per_line;
  int format;          // a QImage::Format
  const char* pixels;  // height * bytes_per_line bytes
};

extern const TEmbeddedPicture kEmbeddedPictures[];
extern const int kEmbeddedPictureCount;

}  // namespace tolvex::style
