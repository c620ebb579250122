/*
 * Keeps link entries in a fixed array where an empty name marks a free slot, so adding fills the
 * first such slot and counting stops there.
 */
#include "ui/controls/rich_link_table.h"

namespace tolvex::controls {

void TLinkTable::Clear() { links_.fill(TLinkInfo{}); }

bool TLinkTable::Add(const TLinkInfo& entry) {
  if (entry.NameHyperlink.isEmpty()) return false;
  for (auto& slot : links_) {
    if (slot.NameHyperlink.isEmpty()) {
      slot = entry;
      return true;
    }
  }
  return false;
}

int TLinkTable::Count() const {
  int n = 0;
  while (n < kCapacity && !links_[n].NameHyperlink.isEmpty()) ++n;
  return n;
}

const TLinkInfo* TLinkTable::At(int index) const {
  if (index < 0 || index >= kCapacity) return nullptr;
  return &links_[index];
}

bool TLinkTable::CoversChar(int index, int c) const {
  const TLinkInfo* e = At(index);
  if (e == nullptr || e->NameHyperlink.isEmpty()) return false;
  // The end is exclusive: with posLink 5 and lenLink 3, characters 5 to 7 match and 8 does not.
  return c >= e->posLink && c < e->posLink + e->lenLink;
}

int TLinkTable::FindByChar(int c) const {
  const int n = Count();
  for (int i = 0; i < n; ++i) {
    if (CoversChar(i, c)) return i;
  }
  return -1;
}

}  // namespace tolvex::controls
