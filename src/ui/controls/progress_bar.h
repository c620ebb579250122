// The control set's progress bar: a plain bar (with an optional percentage text), a
// wizard bar with three step marks, a moving 20-pixel block, animated stripes moved by
// a timer, and two alert bars split into four coloured segments with labels;
// the compact alert bar shows a segment's label in a pop-up when it does not fit.
//
// Painting goes into a back-buffer image (Render) that paintEvent blits. Nothing is
// drawn for a bar of 2 pixels or less in either direction. The animation timer runs
// exactly while the type is ptMarqueeAuto: every 10 ms it moves the stripes one pixel
// and repaints the bar; changing the type away from it, or destroying the bar, stops it.
#pragma once

#include "ui/controls/kv_hint.h"
#include "ui/controls/owner_draw_control.h"
#include "ui/controls/progress_bar_geometry.h"
#include "ui/controls/progress_bar_interface.h"
#include "ui/controls/style/windows_color.h"

#include <QImage>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <memory>

namespace tolvex::controls {

class TKvProgressBar;
// Called with the new position text when the whole-number percentage changes.
using TKvPbTextChangeNotifyEvent = std::function<void(TKvProgressBar* sender, const QString& text)>;

class TKvProgressBar : public TOwnerDrawControl, public IProgressBar {
  Q_OBJECT
  Q_PROPERTY(qint64 Min READ GetMin WRITE SetMin)
  Q_PROPERTY(qint64 Max READ GetMax WRITE SetMax)
  Q_PROPERTY(qint64 Position READ GetPosition WRITE SetPosition)
  Q_PROPERTY(int ProcAllowed READ ProcAllowed WRITE SetProcAllowed)
  Q_PROPERTY(int ProcExcluded READ ProcExcluded WRITE SetProcExcluded)
  Q_PROPERTY(int ProcUnsure READ ProcUnsure WRITE SetProcUnsure)
  Q_PROPERTY(bool ShowPosition READ ShowPosition WRITE SetShowPosition)
  Q_PROPERTY(bool ShowBorder READ ShowBorder WRITE SetShowBorder)
  Q_PROPERTY(bool SmoothProgressEdge READ SmoothProgressEdge WRITE SetSmoothProgressEdge)
  Q_PROPERTY(int TextSpacing READ TextSpacing WRITE SetTextSpacing)
  Q_PROPERTY(QString Text READ Text WRITE SetText)
  Q_PROPERTY(QString TextAllowed READ TextAllowed WRITE SetTextAllowed)
  Q_PROPERTY(QString TextExcluded READ TextExcluded WRITE SetTextExcluded)
  Q_PROPERTY(QString TextUnsure READ TextUnsure WRITE SetTextUnsure)
  Q_PROPERTY(QString TextDenied READ TextDenied WRITE SetTextDenied)
  Q_PROPERTY(int ColorBorder READ ColorBorder WRITE SetColorBorder)
  Q_PROPERTY(int ColorProgress READ ColorProgress WRITE SetColorProgress)

 public:
  explicit TKvProgressBar(QWidget* parent = nullptr);
  ~TKvProgressBar() override;

  // IProgressBar
  void SetMin(int64_t value) override;
  int64_t GetMin() const override { return min_; }
  void SetMax(int64_t value) override;
  int64_t GetMax() const override { return max_; }
  void SetPosition(int64_t value) override;
  int64_t GetPosition() const override { return position_; }
  void SetProgressBarType(TProgressBarType type) override;
  TProgressBarType GetProgressBarType() const override { return progress_bar_type_; }
  void SetVisible(bool visible) override { QWidget::setVisible(visible); }
  bool GetVisible() const override { return !isHidden(); }

  int ProcAllowed() const { return proc_allowed_; }
  void SetProcAllowed(int value);
  int ProcExcluded() const { return proc_excluded_; }
  void SetProcExcluded(int value);
  int ProcUnsure() const { return proc_unsure_; }
  void SetProcUnsure(int value);
  bool ShowPosition() const { return show_position_; }
  void SetShowPosition(bool value);
  bool ShowBorder() const { return show_border_; }
  void SetShowBorder(bool value);
  // The look of the alert bars: segments when true, a plain bar when false. This is the
  // bar's own switch; it does not disable the widget.
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool value);
  bool SmoothProgressEdge() const { return smooth_progress_edge_; }
  void SetSmoothProgressEdge(bool value);
  TProgressBarTextPosition TextPosition() const { return text_position_; }
  void SetTextPosition(TProgressBarTextPosition value);
  int TextSpacing() const { return text_spacing_; }
  void SetTextSpacing(int value);
  QString Text() const { return text_; }
  void SetText(const QString& value);
  QString TextAllowed() const { return text_allowed_; }
  void SetTextAllowed(const QString& value);
  QString TextExcluded() const { return text_excluded_; }
  void SetTextExcluded(const QString& value);
  QString TextUnsure() const { return text_unsure_; }
  void SetTextUnsure(const QString& value);
  QString TextDenied() const { return text_denied_; }
  void SetTextDenied(const QString& value);
  // The font colour also colours the pop-up's text.
  void SetFontColor(style::TColor value) override;
  style::TColor ColorBorder() const { return color_border_.Stored(); }
  void SetColorBorder(style::TColor value);
  style::TColor ColorProgress() const { return color_progress_.Stored(); }
  void SetColorProgress(style::TColor value);

  void SetOnTextChange(TKvPbTextChangeNotifyEvent handler) { on_text_change_ = std::move(handler); }
  // Runs the percentage check once, so a handler set after construction sees the
  // initial text. The owner calls it when its layout is complete.
  void Loaded() override;

  // The whole-number percentage and the text drawn for it ("42 %").
  int Percent() const;
  QString PositionTextNow() const { return PositionText(Percent()); }

  // Render() gives the picture of the bar at its current size. Drawing an alert bar
  // first corrects its percentages in the properties.

  QAccessible::Role AccessibleRole() const override { return QAccessible::ProgressBar; }
  QString AccessibleName() const override { return PositionText(std::max(0, Percent())); }

  // The segment pop-up and the animation, for the owner and for tests.
  TKvHint* HintWnd() const { return hint_wnd_.get(); }
  int CurHint() const { return cur_hint_; }
  bool IsAnimating() const { return animation_timer_.isActive(); }
  int MarqueePhase() const { return auto_marquee_position_; }

  // One animation step (the timer's): the phase moves on by one and starts again at 0
  // after 19, and the bar repaints.
  void AdvanceMarquee();

 protected:
  void PaintBuffer(QImage* buffer) override;
  void FontChanged() override;
  void MouseEnter() override;
  void MouseLeave() override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  void CheckPercent();
  void StartAnimation();
  void StopAnimation();
  void NormaliseSegments();
  int LabelWidth(const QString& text) const;
  int TextHeight(const QString& text) const;
  void PaintSegments(QImage* image);
  void PaintStripes(QImage* image, int left, int top, int right, int bottom) const;
  void SmoothEdge(QImage* image, int right, int top, int bottom) const;
  void UpdateHint(int mouse_screen_x);
  void HideHint();
  void UpdateAccessibleText();

  std::unique_ptr<TKvHint> hint_wnd_;
  int cur_hint_ = 0;
  int64_t min_ = 0;
  int64_t max_ = 100;
  int proc_allowed_ = 25;
  int proc_excluded_ = 25;
  int proc_unsure_ = 25;
  int64_t position_ = 0;
  TProgressBarType progress_bar_type_ = TProgressBarType::ptNormal;
  bool show_position_ = false;
  QString text_ = QStringLiteral("Text1");
  QString text_allowed_ = QStringLiteral("Allowed");
  QString text_excluded_ = QStringLiteral("Excluded");
  QString text_unsure_ = QStringLiteral("Unsure");
  QString text_denied_ = QStringLiteral("Denied");
  bool enabled_ = true;
  bool is_mouse_ = false;
  style::TStoredColor color_border_;
  style::TStoredColor color_progress_;
  TProgressBarTextPosition text_position_ = TProgressBarTextPosition::pbtpUnder;
  int text_spacing_ = 2;
  TKvPbTextChangeNotifyEvent on_text_change_;
  int curr_percent_ = -1;
  bool show_border_ = true;
  int auto_marquee_position_ = 0;
  QTimer animation_timer_;
  bool smooth_progress_edge_ = false;
};

}  // namespace tolvex::controls
