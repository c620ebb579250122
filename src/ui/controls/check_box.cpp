/*
 * Draws a check box from prepared pictures and turns mouse, keyboard and accessibility input into
 * state changes. The input handlers only record flags such as hover and pressed and ask for a
 * repaint; PaintTo then picks the picture and lays out the caption. Painting also records the
 * active area, which the mouse handlers test, so a paint has to precede hit testing. User actions
 * go through Toggle, which can be refused, while code that sets the state goes straight to
 * SetState.
 */
#include "ui/controls/check_box.h"

#include "ui/controls/draw_text.h"
#include "ui/controls/focus_rect.h"
#include "ui/controls/fonts.h"
#include "ui/controls/style/builtin_resources.h"
#include "ui/controls/style/painting.h"
#include "ui/controls/style/theme.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <vector>

namespace tolvex::controls {

using style::TRect;

// Loaded on the first call and then shared by all check boxes. The order must match
// CheckboxImageIndex: four unchecked pictures, four checked ones, then the same eight names with
// "_Mode". A picture that fails to load stays a null image of width 0, which the users of this
// array have to cope with.
const std::array<QImage, 16>& CheckboxImages() {
  static const std::array<QImage, 16> images = [] {
    static const char* const kNames[] = {"chbNormNS",  "chbHoverNS",  "chbClickNS",  "chbDisNS",
                                         "chbNormSel", "chbHoverSel", "chbClickSel", "chbDisSel"};
    std::array<QImage, 16> loaded;
    for (int i = 0; i < 16; ++i) {
      QString name = QString::fromLatin1(kNames[i % 8]);
      if (i >= 8) name += QStringLiteral("_Mode");
      if (QImage picture; style::LoadBuiltinPicture(name, &picture))
        loaded[static_cast<size_t>(i)] = picture.convertToFormat(QImage::Format_ARGB32);
    }
    return loaded;
  }();
  return images;
}

// Disabled outranks pressed, and pressed outranks hover. A checked, enabled, hovered box of type
// cbtMode gives 4 + 1 + 8 = 13, the second checked picture of the second set.
int CheckboxImageIndex(bool checked, bool enabled, bool pressed, bool hover, TKvCheckBoxType type) {
  int index = checked ? 4 : 0;
  if (!enabled) {
    index += 3;
  } else if (pressed) {
    index += 2;
  } else if (hover) {
    index += 1;
  }
  if (type == TKvCheckBoxType::cbtMode) index += 8;
  return index;
}

TKvCheckbox::TKvCheckbox(QWidget* parent) : TOwnerDrawControl(parent) {
  setFont(FontFromHeight(QStringLiteral("Segoe UI"), -14));
  SetFontColor(style::ThemeColor(1));
  SetColor(style::ThemeColor(5));
  setFocusPolicy(Qt::StrongFocus);
  // Without tracking, moves arrive only while a button is held, and hover could not follow the
  // active area.
  setMouseTracking(true);
  resize(97, 17);
}

void TKvCheckbox::SetCaption(const QString& caption) {
  caption_ = caption;
  AdjustCheckboxWidth();
  Invalidate();
  NotifyAccessibleChange();
}

void TKvCheckbox::SetChecked(bool checked) {
  SetState(checked ? TCheckBoxState::cbChecked : TCheckBoxState::cbUnchecked);
}

// The new state is stored before the signals go out, so slots read the new value. toggled is sent
// only when Checked() differs, stateChanged on any change of state. Setting the same state sends
// nothing but still repaints.
void TKvCheckbox::SetState(TCheckBoxState state) {
  if (state_ != state) {
    const bool was_checked = Checked();
    state_ = state;
    if (Checked() != was_checked) emit toggled(Checked());
    emit stateChanged(state_);
    NotifyAccessibleChange(QAccessible::StateChanged);
  }
  repaint();
}

void TKvCheckbox::SetAutoSize(bool value) {
  auto_size_ = value;
  AdjustCheckboxWidth();
}

void TKvCheckbox::SetWordWrap(bool value) {
  word_wrap_ = value;
  // Wrapping needs a given width, so it ends automatic sizing; switching it off again does not
  // bring that back.
  if (value) auto_size_ = false;
  Invalidate();
}

void TKvCheckbox::SetButtonType(TKvCheckBoxType type) {
  if (button_type_ == type) return;
  button_type_ = type;
  Invalidate();
}

void TKvCheckbox::SetUnCheckedFontColor(style::TColor color) {
  if (unchecked_font_color_.Stored() == color) return;
  unchecked_font_color_ = color;
  Invalidate();
}

void TKvCheckbox::SetAlignment(Qt::Alignment alignment) {
  alignment_ = alignment;
  Invalidate();
}

// on_changing_ is asked before anything changes, and clearing allowed stops both the state change
// and clicked. With allow_grayed_ the cycle is unchecked, grayed, checked, unchecked. clicked
// follows the signals of SetState, so its receivers see the final state.
void TKvCheckbox::Toggle() {
  bool allowed = true;
  if (isEnabled() && isVisible() && on_changing_) on_changing_(this, allowed);
  if (!allowed) return;
  switch (state_) {
    case TCheckBoxState::cbUnchecked:
      SetState(allow_grayed_ ? TCheckBoxState::cbGrayed : TCheckBoxState::cbChecked);
      break;
    case TCheckBoxState::cbChecked:
      SetState(TCheckBoxState::cbUnchecked);
      break;
    case TCheckBoxState::cbGrayed:
      SetState(TCheckBoxState::cbChecked);
      break;
  }
  emit clicked();
}

// Picture 0 or 8 stands for the whole set of its type when measuring. A picture 16 wide and a
// caption 60 wide give 91; PaintTo takes 16 + 13 off again, which leaves the caption 62, two
// pixels to spare. The height is kept.
void TKvCheckbox::AdjustCheckboxWidth() {
  if (!auto_size_ || word_wrap_) return;
  const QImage& glyph = CheckboxImages()[button_type_ == TKvCheckBoxType::cbtMode ? 8 : 0];
  TRect rect{0, 0, 0, 0};
  MeasureRect(font(), caption_, &rect, DT_SINGLELINE | DT_NOPREFIX);
  resize(glyph.width() + rect.Width() + 15, height());
  updateGeometry();
}

int TKvCheckbox::ImageIndex() const {
  // A held key counts only while the control has focus.
  return CheckboxImageIndex(Checked(), isEnabled(), mouse_pressed_ || (key_pressed_ && Focused()), hover_,
                            button_type_);
}

// The picture stands on the left for right alignment in a left-to-right layout, or left alignment
// in a right-to-left one; otherwise it stands on the right.
bool TKvCheckbox::GlyphLeft() const {
  const bool rtl = layoutDirection() == Qt::RightToLeft;
  return ((alignment_ & Qt::AlignRight) && !rtl) || ((alignment_ & Qt::AlignLeft) && rtl);
}

void TKvCheckbox::PaintBuffer(QImage* buffer) { PaintTo(0, 0, buffer); }

// Draws at an offset into the canvas, but active_rect_ is stored relative to the control, since
// mouse positions are.
void TKvCheckbox::PaintTo(int x, int y, QImage* canvas) {
  const int w = width();
  const int h = height();
  {
    // The braces end this painter before the caption is drawn, as an image takes one active
    // painter at a time.
    QPainter painter(canvas);
    painter.fillRect(QRect(x, y, w, h), ColorValue());
  }
  const bool glyph_left = GlyphLeft();
  QColor colour = FontColorValue();
  if (!isEnabled()) {
    colour = style::FromWindowsColor(style::SystemColor(16));  // the button-shadow colour
  } else if (button_type_ == TKvCheckBoxType::cbtMode && !Checked()) {
    colour = unchecked_font_color_.Color();
  }
  const QImage& image = CheckboxImages()[static_cast<size_t>(ImageIndex())];
  const int gw = image.width();
  const int gh = image.height();
  // Both sides leave the caption the same room. With a width of 97 and a picture 16 wide it runs
  // from 28 to 96 beside a left picture and from 1 to 69 beside a right one, 68 either way.
  TRect caption = glyph_left ? TRect{gw + 12, 1, w - 1, h - 1} : TRect{1, 1, w - gw - 12, h - 1};
  caption = TRect{caption.Left + x, caption.Top + y, caption.Right + x, caption.Bottom + y};
  unsigned flags = DT_VCENTER;
  if (layoutDirection() == Qt::RightToLeft && !(alignment_ & Qt::AlignLeft)) flags |= DT_RIGHT;
  if (word_wrap_) flags |= DT_WORDBREAK;
  // Narrows caption to the block the text really uses; the active area and the focus rectangle
  // below build on that result.
  DrawCaption(canvas, &caption, flags, colour);
  const int glyph_x = glyph_left ? 0 : w - gw;
  const QRect glyph_rect(glyph_x + x, (h - gh) / 2 + y, gw, gh);
  if (!image.isNull()) {
    QPainter painter(canvas);
    style::SmoothPicturesWhenScaled(&painter);
    painter.drawImage(glyph_rect, image);
  }
  // The text is already drawn, so this shift moves only the active area and the focus rectangle.
  if (!word_wrap_) caption = TRect{caption.Left, caption.Top + 1, caption.Right, caption.Bottom + 1};
  // The active area: the caption grown by one pixel, clipped, widened to the picture.
  QRect active = QRect(QPoint(caption.Left - 1, caption.Top - 1), QPoint(caption.Right, caption.Bottom))
                     .intersected(QRect(x, y, w, h));
  // Reaching out to the picture's far edge makes the gap between picture and caption clickable
  // too.
  if (glyph_left) {
    active.setLeft(glyph_rect.left());
  } else {
    active.setRight(glyph_rect.right());
  }
  active_rect_ = active.translated(-x, -y);
  // In cbtMode a focus gained by mouse shows no rectangle; one gained by keyboard does.
  if (Focused() && !(button_type_ == TKvCheckBoxType::cbtMode && block_focusing_)) {
    DrawFocusRect(canvas, caption.ToQRect());
  }
}

void TKvCheckbox::DrawCaption(QImage* canvas, TRect* area, unsigned flags, const QColor& colour) {
  const TRect rect = *area;
  flags = (flags | DT_NOPREFIX) & ~DT_EXPANDTABS;
  const unsigned measure = flags | DT_CALCRECT | DT_WORD_ELLIPSIS;
  TRect measured = rect;
  MeasureRect(font(), caption_, &measured, measure);
  bool shorten = true;
  TRect target = rect;
  // A text lower than the area is centred as measured. Otherwise the area is cut to whole lines:
  // 40 pixels with lines of 17 hold two, so 34 are used, starting 3 down.
  if (measured.Height() < rect.Height()) {
    target = measured;
    target.Top = rect.Top + (rect.Height() - measured.Height()) / 2;
    target.Bottom = target.Top + measured.Height();
  } else {
    TRect ag{0, 0, 0, 0};
    // The lower bound of 1 protects the division below.
    const int line = std::max(1, MeasureRect(font(), QStringLiteral("Ag"), &ag, DT_SINGLELINE));
    int height = (rect.Height() / line) * line;
    // Not even one line fits, so one line is drawn anyway, overlapping the area evenly, and the
    // caption is not shortened. An area 15 high with a line of 17 starts 1 pixel above its top.
    if (height == 0) {
      height = line;
      shorten = false;
    }
    target.Top = rect.Top + (rect.Height() - height) / 2;
    target.Bottom = target.Top + height;
  }
  // Only wrapped captions are cut here; a single line relies on the ellipsis flag passed to
  // DrawText.
  const QString text = word_wrap_ && shorten ? ShortenedCaption(target, measure) : caption_;
  displayed_caption_ = text;
  *area = target;
  DrawText(canvas, font(), colour, text, &target, flags | DT_WORD_ELLIPSIS);
}

// Finding the cut takes many measurements and runs inside painting, so the last result is kept.
// The key must hold everything the result depends on; an input left out of it would leave a stale
// caption on screen.
QString TKvCheckbox::ShortenedCaption(const TRect& target, unsigned measure) {
  const ShortenKey key{caption_, font(), target.Width(), target.Height(), height(), measure};
  if (shortened_key_ && *shortened_key_ == key) return shortened_caption_;
  TRect dots{0, 0, 0, 0};
  MeasureRect(font(), QStringLiteral("..."), &dots, DT_SINGLELINE | DT_NOPREFIX);
  const int font_height = QFontMetrics(font()).height();
  auto fits = [&](const QString& text) {
    TRect narrowed{target.Left, target.Top, target.Right - dots.Width(), target.Bottom};
    const int text_height = MeasureRect(font(), text, &narrowed, measure);
    // One line of the font is accepted even when the control is lower than that. The width tried
    // is reduced by that of the dots.
    return !(text_height > height() && text_height > font_height);
  };
  QString result = caption_;
  if (!fits(caption_)) {
    // The lengths the caption is cut to, in the order they are tried: at each blank or
    // tab from the last to the first, then one character less at a time. The first that
    // fits (with "...") is found by halving, since a shorter text never needs more lines;
    // the last one, nothing but "...", is taken when none fits.
    std::vector<qsizetype> cuts;
    for (qsizetype i = caption_.size() - 1; i >= 0; --i) {
      if (caption_[i] == QLatin1Char(' ') || caption_[i] == QLatin1Char('\t')) cuts.push_back(i);
    }
    // Continues below the first blank, so the lengths keep falling, as the halving needs. "ab cd
    // ef" gives 5, 2, 1, 0, tried as "ab cd...", "ab...", "a..." and "...".
    for (qsizetype len = (cuts.empty() ? caption_.size() : cuts.back()) - 1; len >= 0; --len) cuts.push_back(len);
    auto candidate = [&](size_t j) { return caption_.left(cuts[j]) + QStringLiteral("..."); };
    size_t lo = 0;
    size_t hi = cuts.empty() ? 0 : cuts.size() - 1;
    // Ends on the first cut that fits, or on the last one untested. If among four cuts only the
    // last two fit, mid 1 fails, mid 2 fits, and cut 2 is taken.
    while (lo < hi) {
      const size_t mid = lo + (hi - lo) / 2;
      if (fits(candidate(mid))) {
        hi = mid;
      } else {
        lo = mid + 1;
      }
    }
    result = cuts.empty() ? QStringLiteral("...") : candidate(lo);
  }
  shortened_key_ = key;
  shortened_caption_ = result;
  return result;
}

void TKvCheckbox::AccessibleState(QAccessible::State* state) const {
  state->checkable = true;
  state->checked = Checked();
  state->checkStateMixed = state_ == TCheckBoxState::cbGrayed;
  state->pressed = mouse_pressed_;
}

bool TKvCheckbox::AccessiblePress() {
  Toggle();
  return true;
}

void TKvCheckbox::SetHover(bool hover) {
  if (hover_ == hover) return;
  hover_ = hover;
  if (hover) {
    setCursor(Qt::PointingHandCursor);
  } else {
    unsetCursor();
  }
  repaint();
}

// Called on entry and on every move, but hint_inside_ lets the handler run once per visit, until
// MouseLeave clears it. With no picture loaded the flag stays unset, so the leave handler keeps
// quiet as well.
void TKvCheckbox::EnterHint() {
  if (CheckboxImages()[button_type_ == TKvCheckBoxType::cbtMode ? 8 : 0].width() == 0) return;
  if (on_mouse_enter_hint_ && !hint_inside_) on_mouse_enter_hint_();
  hint_inside_ = true;
}

void TKvCheckbox::MouseEnter() {
  // No event is passed in, so the position is asked from the cursor. Before the first paint the
  // active area is null and hover waits for a later move.
  const QPoint at = mapFromGlobal(QCursor::pos());
  if (active_rect_.contains(at) && !hover_) SetHover(true);
  EnterHint();
  emit mouseEntered();
}

void TKvCheckbox::MouseLeave() {
  if (hover_) SetHover(false);
  unsetCursor();
  if (on_mouse_leave_hint_ && hint_inside_) on_mouse_leave_hint_();
  hint_inside_ = false;
  emit mouseLeft();
}

void TKvCheckbox::FontChanged() {
  AdjustCheckboxWidth();
  Invalidate();
}

void TKvCheckbox::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  // Must be set before setFocus, since the focus change repaints and PaintTo reads the flag.
  if (!hasFocus()) block_focusing_ = true;
  if (active_rect_.isNull()) Render();                              // the area comes from a paint
  if (!active_rect_.contains(event->position().toPoint())) return;  // inert outside the active area
  if (focusPolicy() != Qt::NoFocus) setFocus(Qt::MouseFocusReason);
  mouse_pressed_ = true;
  repaint();
}

// Qt reports the second press of a fast pair as a double click; passing it on lets both clicks
// count.
void TKvCheckbox::mouseDoubleClickEvent(QMouseEvent* event) { mousePressEvent(event); }

void TKvCheckbox::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const bool was_pressed = mouse_pressed_;
  // Cleared before Toggle, whose repaint would otherwise show the pressed picture. The release may
  // land anywhere on the control, not just in the active area; dragging off it cancels the click.
  mouse_pressed_ = false;
  if (was_pressed && rect().contains(event->position().toPoint())) Toggle();
  if (was_pressed) repaint();
}

void TKvCheckbox::mouseMoveEvent(QMouseEvent* event) {
  SetHover(active_rect_.contains(event->position().toPoint()));
  EnterHint();
  TOwnerDrawControl::mouseMoveEvent(event);
  emit mouseMoved(event->position().toPoint(), event->modifiers());
}

void TKvCheckbox::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Space) {
    space_pressed_ = true;
  } else {
    TOwnerDrawControl::keyPressEvent(event);
  }
  key_pressed_ = true;  // any key held shows the pressed picture
  repaint();
}

void TKvCheckbox::keyReleaseEvent(QKeyEvent* event) {
  // A held key sends repeated releases; ignoring them makes a long press of space toggle once, at
  // the real release.
  if (event->isAutoRepeat()) return;
  if (event->key() == Qt::Key_Space) {
    // A space pressed while another control had the focus and released here does nothing.
    if (space_pressed_) Toggle();
    space_pressed_ = false;
  } else {
    TOwnerDrawControl::keyReleaseEvent(event);
  }
  key_pressed_ = false;
  repaint();
}

void TKvCheckbox::focusInEvent(QFocusEvent* event) {
  TOwnerDrawControl::focusInEvent(event);
  Invalidate();
}

void TKvCheckbox::focusOutEvent(QFocusEvent* event) {
  TOwnerDrawControl::focusOutEvent(event);
  // Lets the next focus by keyboard show its rectangle again.
  block_focusing_ = false;
  // A key released elsewhere (Tab moved the focus on) leaves nothing held here.
  key_pressed_ = false;
  space_pressed_ = false;
  Invalidate();
}

void TKvCheckbox::resizeEvent(QResizeEvent* event) {
  TOwnerDrawControl::resizeEvent(event);
  // The active area depends on the size and is renewed only by painting.
  repaint();
}

}  // namespace tolvex::controls
