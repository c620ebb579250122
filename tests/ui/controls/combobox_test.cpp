/*
 * Exercises the combo box from three sides: its setters, key and mouse input on the control, and
 * input in the list it drops down. Fixture supplies a shown window with a four-entry list and
 * counts the change, select and close-up events. A choice in the list is delivered later, so tests
 * call Settle before they read the result. A changing handler can refuse an opening or a key step;
 * once it has allowed an opening, it is not asked again until a choice ends the cycle. The
 * geometry and colour tests measure the open list and rendered pixels.
 */
#include "ui/controls/combobox.h"
#include "ui/controls/drop_down_form.h"

#include "control_test_util.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include <algorithm>
#include <limits>
#include <memory>

namespace tolvex::controls {
namespace {

using test::Opaque;
using test::Rgb;

// A combo box in a shown window, with counters for its events.
struct Fixture {
  Fixture() {
    window.setGeometry(100, 100, 400, 300);
    combo = new TZqCombobox(&window);
    combo->setObjectName(QStringLiteral("cbLanguage"));
    combo->setGeometry(20, 20, 160, 34);
    combo->SetStyle(TComboBoxStyle::csDropDownList);  // a click anywhere opens the list
    combo->SetItems(
        {QStringLiteral("English"), QStringLiteral("German"), QStringLiteral("French"), QStringLiteral("Italian")});
    combo->SetOnChange([this](QObject*) { ++changes; });
    combo->SetOnSelect([this](QObject*) { ++selects; });
    combo->SetOnCloseUp([this](QObject*) { ++close_ups; });
    window.show();
    // The ASSERT macros of gtest cannot be used in a constructor, so a window that does not show
    // is reported here but the test still runs on.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
  }
  QPoint Arrow() const { return combo->ArrowRect().center(); }
  // Lets posted choices and deferred deletions run.
  static void Settle() {
    // One round may post new events, such as a deletion that follows a choice, so several rounds
    // are run.
    for (int i = 0; i < 3; ++i) QTest::qWait(5);
  }

  QWidget window;
  // Owned by window as its child and deleted with it.
  TZqCombobox* combo;
  int changes = 0;
  int selects = 0;
  int close_ups = 0;
};

TEST(Combobox, ColoursAreQtPropertiesUnderTheNamesTheRebrandingSets) {
  TZqCombobox combo;
  const struct {
    const char* name;
    style::TColor (TZqCombobox::*get)() const;
  } cases[] = {{"Color", &TZqCombobox::Color},
               {"FontColor", &TZqCombobox::FontColor},
               {"ColorDisabled", &TZqCombobox::ColorDisabled},
               {"ListColor", &TZqCombobox::ListColor},
               {"ListSelectionColor", &TZqCombobox::ListSelectionColor},
               {"ListSelectionTextColor", &TZqCombobox::ListSelectionTextColor},
               {"ListFontColor", &TZqCombobox::ListFontColor}};
  // Each property gets a different number, 0x123457 first, so a name wired to the wrong colour
  // cannot pass by chance. setProperty returns true only for a declared property, not for one
  // added at run time.
  int value = 0x123456;
  for (const auto& c : cases) {
    ASSERT_TRUE(combo.setProperty(c.name, ++value)) << c.name;
    EXPECT_EQ((combo.*c.get)(), value) << c.name;
  }
}

TEST(Combobox, TellsAccessibilityItsRoleTextAndWhetherItIsOpen) {
  Fixture f;
  f.combo->SetItemIndex(2);
  // The same interface is read before and after opening, so its state has to follow the control
  // instead of being fixed when it is created.
  QAccessibleInterface* a = QAccessible::queryAccessibleInterface(f.combo);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->role(), QAccessible::ComboBox);
  EXPECT_EQ(a->text(QAccessible::Name), QStringLiteral("French"));
  EXPECT_TRUE(a->state().collapsed);
  ASSERT_TRUE(f.combo->DropDownIt());
  EXPECT_TRUE(a->state().expanded);
  f.combo->CloseUpIt();
}

TEST(Combobox, ItemIndexIsClampedAndTheTextFollows) {
  Fixture f;
  const struct {
    int set;
    int index;
    const char* text;
  } cases[] = {{1, 1, "German"}, {99, 3, "Italian"}, {-5, -1, ""}, {0, 0, "English"}, {-1, -1, ""}};
  // The list has indexes 0 to 3: 99 is cut to 3, and -5 becomes -1, which stands for no choice and
  // empties the text.
  for (const auto& c : cases) {
    f.combo->SetItemIndex(c.set);
    EXPECT_EQ(f.combo->ItemIndex(), c.index) << c.set;
    EXPECT_EQ(f.combo->Text(), QString::fromUtf8(c.text)) << c.set;
  }
  EXPECT_EQ(f.changes, 0) << "setting the index sets the text silently";
  f.combo->SetText(QStringLiteral("Other"));
  EXPECT_EQ(f.changes, 1);
}

TEST(Combobox, ListSelectionByKeysAndMouse) {
  Fixture f;
  int drop_downs = 0;
  f.combo->SetOnDropDown([&](QObject*) { ++drop_downs; });

  QTest::mouseClick(f.combo, Qt::LeftButton, Qt::NoModifier, f.Arrow());
  ASSERT_TRUE(f.combo->DroppedDown());
  EXPECT_EQ(drop_downs, 1);
  TDropDownForm* form = f.combo->DropDownForm();
  EXPECT_TRUE(form->isVisible());
  EXPECT_TRUE(form->windowFlags().testFlag(Qt::Popup));
  const QPoint below = f.combo->mapToGlobal(QPoint(0, f.combo->height()));
  EXPECT_EQ(form->geometry().topLeft(), below) << "opens under the control";
  EXPECT_EQ(form->width(), f.combo->width());
  TNoFocusRectListBox* list = form->ListBox();
  EXPECT_EQ(form->height(), list->ItemHeight() * 4 + 4);

  // Down twice and Enter: the second entry.
  QTest::keyClick(list, Qt::Key_Down);
  QTest::keyClick(list, Qt::Key_Down);
  QTest::keyClick(list, Qt::Key_Return);
  Fixture::Settle();
  EXPECT_FALSE(f.combo->DroppedDown());
  EXPECT_EQ(f.combo->ItemIndex(), 1);
  EXPECT_EQ(f.combo->Text(), QStringLiteral("German"));
  // Just the choice counts: walking over two rows in the open list must not raise a change or a
  // select by itself.
  EXPECT_EQ(f.changes, 1);
  EXPECT_EQ(f.selects, 1);
  EXPECT_EQ(f.close_ups, 1);

  // The mouse selects the entry under it; the release takes it.
  QTest::mouseClick(f.combo, Qt::LeftButton, Qt::NoModifier, f.Arrow());
  ASSERT_TRUE(f.combo->DroppedDown());
  // The list is taken from the form again, since Settle lets deferred deletions run and the
  // pointer from the last opening may be gone.
  list = f.combo->DropDownForm()->ListBox();
  EXPECT_EQ(list->currentRow(), 1) << "the list opens on the selection";
  // Rows count from 0, so item(3) is the fourth entry, Italian.
  const QPoint third = list->visualItemRect(list->item(3)).center();
  QTest::mouseMove(list->viewport(), third);
  EXPECT_EQ(list->currentRow(), 3);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, third);
  Fixture::Settle();
  EXPECT_FALSE(f.combo->DroppedDown());
  EXPECT_EQ(f.combo->Text(), QStringLiteral("Italian"));

  // Escape closes without a choice.
  QTest::mouseClick(f.combo, Qt::LeftButton, Qt::NoModifier, f.Arrow());
  ASSERT_TRUE(f.combo->DroppedDown());
  // The row moves up to French in the open list alone; Escape drops that, so ItemIndex stays 3.
  QTest::keyClick(f.combo->DropDownForm()->ListBox(), Qt::Key_Up);
  QTest::keyClick(f.combo->DropDownForm()->ListBox(), Qt::Key_Escape);
  Fixture::Settle();
  EXPECT_FALSE(f.combo->DroppedDown());
  EXPECT_EQ(f.combo->ItemIndex(), 3);

  // Clicks through the window system, as the user makes them: a click on the control
  // while the list is open closes it (and does not reopen it) ...
  QWindow* window = f.window.windowHandle();
  // mouseClick on a QWindow takes window coordinates, so the point inside the combo is mapped:
  // (30, 17) becomes (50, 37) with the combo at (20, 20).
  const QPoint on_combo = f.combo->mapTo(&f.window, QPoint(30, 17));
  QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, on_combo);
  Fixture::Settle();
  ASSERT_TRUE(f.combo->DroppedDown());
  QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, on_combo);
  Fixture::Settle();
  EXPECT_FALSE(f.combo->DroppedDown());
  // ... and a click elsewhere in the window closes it too.
  QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, on_combo);
  Fixture::Settle();
  ASSERT_TRUE(f.combo->DroppedDown());
  QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, QPoint(350, 250));
  Fixture::Settle();
  EXPECT_FALSE(f.combo->DroppedDown());
  EXPECT_EQ(f.combo->Text(), QStringLiteral("Italian"));
}

TEST(Combobox, KeysOnTheControlStepAndOpen) {
  Fixture f;
  f.combo->setFocus();
  QTest::keyClick(f.combo, Qt::Key_Down);
  QTest::keyClick(f.combo, Qt::Key_Down);
  EXPECT_EQ(f.combo->ItemIndex(), 1);
  EXPECT_EQ(f.selects, 2);
  QTest::keyClick(f.combo, Qt::Key_Up);
  EXPECT_EQ(f.combo->ItemIndex(), 0);
  EXPECT_EQ(f.combo->Text(), QStringLiteral("English"));
  QTest::keyClick(f.combo, Qt::Key_Up);
  EXPECT_EQ(f.combo->ItemIndex(), -1) << "Up at the first entry leaves none chosen";
  EXPECT_EQ(f.combo->Text(), QString());
  QTest::keyClick(f.combo, Qt::Key_Up);
  EXPECT_EQ(f.combo->ItemIndex(), -1);
  // Two Downs and three Ups: the last Up changes nothing at -1 but still raises OnSelect.
  EXPECT_EQ(f.selects, 5);
  QTest::keyClick(f.combo, Qt::Key_Down, Qt::AltModifier);
  EXPECT_TRUE(f.combo->DroppedDown());
  f.combo->CloseUpIt();
}

TEST(Combobox, StartsAsAnEditableDropDownAndKeepsTheDropDownCountAsGiven) {
  TZqCombobox plain;
  EXPECT_EQ(plain.Style(), TComboBoxStyle::csDropDown);
  EXPECT_EQ(plain.DropDownCount(), 8);

  Fixture f;
  for (const int count : {0, -5, 2, std::numeric_limits<int>::max()}) {
    f.combo->SetDropDownCount(count);
    EXPECT_EQ(f.combo->DropDownCount(), count);
    ASSERT_TRUE(f.combo->DropDownIt());
    // The property keeps the number as given, and the limit shows up when the form is sized: 0 and
    // -5 give no row, 2 gives two, and the largest int gives the four that exist.
    const int rows = std::clamp(count, 0, 4);
    EXPECT_EQ(f.combo->DropDownForm()->height(), f.combo->DropDownForm()->ListBox()->ItemHeight() * rows + 4) << count;
    f.combo->CloseUpIt();
    Fixture::Settle();
  }
}

TEST(Combobox, RefusedChangingKeepsTheListClosedAndIgnoresArrowKeys) {
  Fixture f;
  int asked = 0;
  f.combo->SetOnChanging([&](QObject*, bool& allowed) {
    ++asked;
    allowed = false;
  });
  // Setting the index from code does not ask the handler; asked reaches 3 below from the click,
  // Down and Alt+Down.
  f.combo->SetItemIndex(1);
  QTest::mouseClick(f.combo, Qt::LeftButton, Qt::NoModifier, f.Arrow());
  EXPECT_FALSE(f.combo->DroppedDown());
  EXPECT_FALSE(f.combo->MouseDown());
  f.combo->setFocus();
  QTest::keyClick(f.combo, Qt::Key_Down);
  QTest::keyClick(f.combo, Qt::Key_Down, Qt::AltModifier);
  EXPECT_EQ(f.combo->ItemIndex(), 1);
  EXPECT_FALSE(f.combo->DroppedDown());
  EXPECT_EQ(asked, 3);

  // Allowed once, the question is not repeated within the opening cycle.
  asked = 0;
  // This handler leaves its argument alone and the list still opens, so the value handed in is
  // already true.
  f.combo->SetOnChanging([&](QObject*, bool&) { ++asked; });
  QTest::mouseClick(f.combo, Qt::LeftButton, Qt::NoModifier, f.Arrow());
  ASSERT_TRUE(f.combo->DroppedDown());
  // Closing without a choice keeps the cycle going, so the second opening goes unasked and the
  // count stays 1.
  f.combo->CloseUpIt();
  f.combo->DropDownIt();
  EXPECT_EQ(asked, 1);
  QTest::keyClick(f.combo->DropDownForm()->ListBox(), Qt::Key_Return);
  Fixture::Settle();
  f.combo->DropDownIt();  // a choice ended the cycle
  EXPECT_EQ(asked, 2);
  f.combo->CloseUpIt();
}

TEST(Combobox, EmptyListOpensFourPixelsHighAndSortingKeepsTheSelection) {
  Fixture f;
  f.combo->Clear();
  EXPECT_EQ(f.combo->ItemIndex(), -1);
  ASSERT_TRUE(f.combo->DropDownIt());
  EXPECT_EQ(f.combo->DropDownForm()->height(), 4);
  f.combo->CloseUpIt();

  int a = 1, b = 2;
  f.combo->AddItem(QStringLiteral("cherry"));
  f.combo->AddItem(QStringLiteral("apple"), &a);
  f.combo->AddItem(QStringLiteral("apple"), &b);
  f.combo->SetItemIndex(2);
  // Before sorting, index 2 is the apple holding &b. The sorted order is apple (&a), apple (&b),
  // cherry, so the selection moves to 1; a search by text alone would stop at 0.
  f.combo->SetSorted(true);
  EXPECT_EQ(f.combo->Items(), (QStringList{"apple", "apple", "cherry"}));
  EXPECT_EQ(f.combo->ItemIndex(), 1) << "the same text with the same object";
  EXPECT_EQ(f.combo->ItemObject(1), &b);
  f.combo->AddItem(QStringLiteral("banana"));
  EXPECT_EQ(f.combo->Items().indexOf(QStringLiteral("banana")), 2);
  EXPECT_EQ(f.combo->ItemIndex(), 1);
}

TEST(Combobox, ListOpensAboveWhenThereIsNoRoomBelowAndFitsTheWorkArea) {
  Fixture f;
  const QRect work = f.combo->screen()->availableGeometry();
  // The combo ends at least 54 pixels below the window's top, so less than 50 pixels of the work
  // area are left under it, which is expected to be too few for the four rows.
  f.window.move(work.left() + 10, work.bottom() - 100);
  QTest::qWait(5);
  ASSERT_TRUE(f.combo->DropDownIt());
  const QPoint top_left = f.combo->mapToGlobal(QPoint(0, 0));
  const QRect above = f.combo->DropDownForm()->geometry();
  EXPECT_EQ(above.bottom() + 1, top_left.y()) << "directly above the control";
  EXPECT_EQ(above.left(), top_left.x());
  f.combo->CloseUpIt();

  QStringList many;
  for (int i = 0; i < 200; ++i) many << QStringLiteral("Entry %1").arg(i);
  f.combo->SetItems(many);
  // 200 rows are taken to be taller than the work area; the form is then cut to its height and
  // starts at its top instead of running off the screen.
  f.combo->SetDropDownCount(200);
  ASSERT_TRUE(f.combo->DropDownIt());
  const QRect tall = f.combo->DropDownForm()->geometry();
  EXPECT_EQ(tall.top(), work.top());
  EXPECT_EQ(tall.height(), work.height());
  f.combo->CloseUpIt();
}

TEST(Combobox, FaceFrameArrowAndAmpersand) {
  Fixture f;
  TZqCombobox& c = *f.combo;
  const int mid = c.height() / 2;
  QImage face = c.Render();
  EXPECT_EQ(Opaque(face.pixel(0, mid)), Rgb(c.BorderColor()));
  EXPECT_EQ(Opaque(face.pixel(80, 0)), Rgb(c.BorderColor()));
  EXPECT_NE(Opaque(face.pixel(0, 0)), Rgb(c.BorderColor())) << "softened corner";
  EXPECT_EQ(Opaque(face.pixel(5, mid)), Rgb(c.Color()));
  const QRect arrow = c.ArrowRect();
  // The right() of a QRect is the last column inside it: with a width of 160 it is 151, which
  // leaves columns 152 to 159.
  EXPECT_EQ(arrow.right(), c.width() - 9) << "the arrow sits 8 pixels from the framed right edge";
  EXPECT_TRUE(test::HasPixel(face, arrow, qRgb(0x03, 0x85, 0xC6)));

  test::SendEnter(&c);
  face = c.Render();
  EXPECT_EQ(Opaque(face.pixel(0, mid)), Rgb(c.BorderColorHover()));
  QMouseEvent move(QEvent::MouseMove, QPointF(arrow.center()), c.mapToGlobal(QPointF(arrow.center())), Qt::NoButton,
                   Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(&c, &move);
  EXPECT_TRUE(c.Hover());
  EXPECT_TRUE(test::HasPixel(c.Render(), arrow, qRgb(0x04, 0xA9, 0xFB))) << "hover arrow";
  test::SendLeave(&c);
  EXPECT_FALSE(c.Hover());

  c.setEnabled(false);
  face = c.Render();
  EXPECT_EQ(Opaque(face.pixel(0, mid)), Rgb(c.BorderColorDisabled()));
  EXPECT_EQ(Opaque(face.pixel(5, mid)), Rgb(c.ColorDisabled()));
  c.setEnabled(true);

  // "A&B" shows the ampersand: wider ink than "AB".
  auto ink_width = [&](const QString& text) {
    c.SetText(text);
    const QImage image = c.Render();
    // The scan leaves out the outer three rows, the indent and the arrow, so that just the text
    // differs from the face colour. If neither text left ink, both widths would be equal and the
    // comparison below would fail.
    int left = image.width(), right = -1;
    for (int y = 3; y < image.height() - 3; ++y)
      for (int x = c.TextIndent(); x < arrow.left() - 2; ++x)
        if (Opaque(image.pixel(x, y)) != Rgb(c.Color())) {
          left = std::min(left, x);
          right = std::max(right, x);
        }
    return right - left;
  };
  // Were the ampersand taken as a shortcut mark, both texts would show the same two letters and
  // the widths would hardly differ.
  EXPECT_GT(ink_width(QStringLiteral("A&B")), ink_width(QStringLiteral("AB")) + 4);
}

TEST(Combobox, SelectedEntryIsDrawnInTheSelectionColours) {
  Fixture f;
  f.combo->SetItemIndex(2);
  ASSERT_TRUE(f.combo->DropDownIt());
  TNoFocusRectListBox* list = f.combo->DropDownForm()->ListBox();
  // Grabbing the viewport gives pixels in the same coordinates as visualItemRect. The sample
  // points near the right end lie past the short texts, on the bare row colour.
  const QImage image = list->viewport()->grab().toImage();
  const QRect selected = list->visualItemRect(list->item(2));
  const QRect other = list->visualItemRect(list->item(0));
  EXPECT_EQ(Opaque(image.pixel(selected.right() - 2, selected.center().y())), Rgb(f.combo->ListSelectionColor()));
  EXPECT_EQ(Opaque(image.pixel(other.right() - 2, other.center().y())), Rgb(f.combo->ListColor()));
  bool light_text = false;  // white text on the blue selection
  for (int y = selected.top(); y <= selected.bottom(); ++y)
    for (int x = selected.left(); x < selected.left() + 40; ++x) light_text |= qGray(image.pixel(x, y)) > 200;
  EXPECT_TRUE(light_text);
  EXPECT_EQ(selected.height(), list->ItemHeight());
  f.combo->CloseUpIt();
}

TEST(Combobox, EditableStyleTypesIntoTheInnerEdit) {
  Fixture f;
  f.combo->SetStyle(TComboBoxStyle::csDropDown);
  f.combo->SetItemIndex(0);
  QTest::mouseClick(f.combo, Qt::LeftButton, Qt::NoModifier, QPoint(30, 17));
  EXPECT_FALSE(f.combo->DroppedDown()) << "the text part of an editable box does not open the list";
  QLineEdit* edit = f.combo->InnerEdit();
  ASSERT_TRUE(edit->isVisible());
  edit->selectAll();
  // "Dutch" matches no entry, so the index falls to -1. Each typed letter may raise a change,
  // which is why the count is bounded from below and not fixed.
  QTest::keyClicks(edit, QStringLiteral("Dutch"));
  EXPECT_EQ(f.combo->Text(), QStringLiteral("Dutch"));
  EXPECT_EQ(f.combo->ItemIndex(), -1);
  EXPECT_GE(f.changes, 1);
  // From -1, Down takes the first entry, and its whole text gets selected, so further typing
  // replaces it.
  QTest::keyClick(edit, Qt::Key_Down);
  EXPECT_EQ(f.combo->ItemIndex(), 0);
  EXPECT_EQ(edit->text(), QStringLiteral("English"));
  EXPECT_EQ(edit->selectedText(), QStringLiteral("English"));
}

}  // namespace
}  // namespace tolvex::controls
