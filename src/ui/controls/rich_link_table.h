// The hyperlink rich text's link table: one entry per visual line a link covers, at
// most 21, used from index 0 without gaps.
#pragma once

#include <QString>

#include <array>

namespace tolvex::controls {

struct TLinkInfo {
  QString NameHyperlink;  // the link target; empty marks a free entry
  int CharStart = 0;      // client x where this line's part of the link starts
  int CharEnd = 0;        // client x where it ends
  int posLink = 0;        // character position of the whole link
  int lenLink = 0;        // character length of the whole link
};

class TLinkTable {
 public:
  static constexpr int kCapacity = 21;

  void Clear();
  // Puts the entry into the first free slot; false (nothing stored) when the table is
  // full or the entry has no name.
  bool Add(const TLinkInfo& entry);
  // The used entries (those before the first free one).
  int Count() const;
  // The entry at `index`, or null outside 0 .. kCapacity - 1.
  const TLinkInfo* At(int index) const;
  // Whether the character `c` lies in the link of entry `index` (its whole link, on any
  // line): posLink <= c < posLink + lenLink. False for a free entry or a bad index.
  bool CoversChar(int index, int c) const;
  // The first used entry whose link holds the character `c`, or -1.
  int FindByChar(int c) const;

 private:
  std::array<TLinkInfo, kCapacity> links_;
};

}  // namespace tolvex::controls
