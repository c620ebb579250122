// The small interface through which the send worker drives a progress bar: range,
// position, type and visibility. Calls come from the user-interface thread.
#pragma once

#include "ui/controls/progress_bar_geometry.h"

#include <cstdint>

namespace tolvex::controls {

class IProgressBar {
 public:
  virtual ~IProgressBar() = default;
  virtual void SetMin(int64_t value) = 0;
  virtual int64_t GetMin() const = 0;
  virtual void SetMax(int64_t value) = 0;
  virtual int64_t GetMax() const = 0;
  virtual void SetPosition(int64_t value) = 0;
  virtual int64_t GetPosition() const = 0;
  virtual void SetProgressBarType(TProgressBarType type) = 0;
  virtual TProgressBarType GetProgressBarType() const = 0;
  virtual void SetVisible(bool visible) = 0;
  virtual bool GetVisible() const = 0;
};

}  // namespace tolvex::controls
