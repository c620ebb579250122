/*
 * Classifies a screen point against a borderless window's rectangle by letting later checks
 * overwrite earlier ones, so the order of the checks decides which answer wins.
 */
#include "ui/forms/popup_hit_test.h"

namespace tolvex::forms {

int PopupHitTest(QPoint point, const QRect& frame, int caption_height, bool sizeable, bool maximised, int base) {
  if (base != HTCLIENT) return base;
  const int x = point.x();
  const int y = point.y();
  const int left = frame.x();
  const int top = frame.y();
  const int width = frame.width();
  const int height = frame.height();
  int answer = base;
  if (top + 1 < y && y < top + caption_height && left + 1 < x) answer = HTCAPTION;
  if (sizeable && !maximised) {
    // With top 100 and height 50 this matches from row 148 down.
    if (y >= top + height - 2) answer = HTBOTTOM;
    if (x >= left + width - 2) answer = HTRIGHT;
    if (y >= top + height - 10 && x >= left + width - 10) answer = HTBOTTOMRIGHT;
  }
  return answer;
}

}  // namespace tolvex::forms
