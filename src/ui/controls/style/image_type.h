// Picture kinds told apart by the first bytes of a file.
#pragma once

#include <QString>

namespace tolvex::style {

enum class TImageType { itNone, itJPG, itPng, itGIF, itBMP };

// A set of picture kinds, as a mask for the look-ups that accept only some of them.
constexpr unsigned ImageTypeBit(TImageType type) { return 1u << static_cast<unsigned>(type); }

// itNone unless the file exists, can be read and is longer than 4 bytes; then by its
// signature: JFIF JPEG (FF D8 FF E0), "GIF8", PNG (89 "PNG") or "BM".
TImageType GetImageType(const QString& file_name);

}  // namespace tolvex::style
