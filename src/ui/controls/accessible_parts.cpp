/*
 * Gives screen readers their own view of labelled fields, status lines, the progress bar and
 * hyperlink texts. The setters at the end store dynamic properties on the widgets and make sure
 * the factory is installed; the factory reads those properties when Qt first asks for a widget's
 * interface and picks the class from them. Qt then keeps that interface for the widget, so a
 * property that decides the class or the role has to be set before the first query. Names, states
 * and relations are read afresh from the widgets each time.
 */
#include "ui/controls/accessible_parts.h"

#include "ui/controls/link_keyboard.h"
#include "ui/controls/owner_draw_control.h"
#include "ui/controls/progress_bar.h"
#include "ui/controls/rich_edit.h"

#include <QAccessibleWidget>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextBlock>

#include <vector>

namespace tolvex::controls {
namespace {

const char kLabelProperty[] = "tolvexAccessibleLabel";
const char kLabelForProperty[] = "tolvexAccessibleLabelFor";
const char kWindowRoleProperty[] = "tolvexAccessibleWindowRole";
const char kStatusProperty[] = "tolvexAccessibleStatus";

// An unset property yields an invalid variant and so a null pointer, which callers read as "no
// such partner".
QWidget* WidgetProperty(const QObject* object, const char* name) {
  return qobject_cast<QWidget*>(object->property(name).value<QObject*>());
}

// A control's text as a screen reader should say it.
QString SpokenText(const QWidget* widget) {
  if (widget == nullptr) return QString();
  // An owner-drawn control with an empty name is not final: the search goes on to its "Caption"
  // property.
  if (const auto* control = qobject_cast<const TOwnerDrawControl*>(widget)) {
    const QString name = control->AccessibleName();
    if (!name.isEmpty()) return name;
  }
  // Line breaks and runs of blanks become single spaces, so a label wrapped over two lines is
  // spoken as one sentence.
  if (const auto* text = qobject_cast<const QTextEdit*>(widget)) return text->toPlainText().simplified();
  // A widget without this property returns an invalid variant and falls through to Qt's accessible
  // name; one whose caption is present but empty is spoken as empty.
  const QVariant caption = widget->property("Caption");
  if (caption.isValid()) return caption.toString();
  return widget->accessibleName();
}

using TRelations = QList<QPair<QAccessibleInterface*, QAccessible::Relation>>;

// Each pair states the part the other widget plays: a field gets its label back with Label, a
// label gets its field with Labelled. The match argument is a set of flags, so a query for both
// can return both.
TRelations LabelRelations(const QWidget* widget, QAccessible::Relation match) {
  TRelations relations;
  if (match & QAccessible::Label) {
    if (QWidget* label = WidgetProperty(widget, kLabelProperty))
      relations.append({QAccessible::queryAccessibleInterface(label), QAccessible::Label});
  }
  if (match & QAccessible::Labelled) {
    if (QWidget* field = WidgetProperty(widget, kLabelForProperty))
      relations.append({QAccessible::queryAccessibleInterface(field), QAccessible::Labelled});
  }
  return relations;
}

// An owner-drawn control that is a label for a field, a status line or the progress bar:
// its own role and name, the relations, and for the progress bar the value.
class TPartAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
 public:
  explicit TPartAccessible(TOwnerDrawControl* control)
      : QAccessibleWidget(control, RoleOf(control)), control_(control) {}

  // Static because the constructor calls it for the base class, before control_ is set. The role
  // is therefore settled when the interface is made, and the status mark wins over the control's
  // own role.
  static QAccessible::Role RoleOf(const TOwnerDrawControl* control) {
    if (control->property(kStatusProperty).toBool()) return QAccessible::StatusBar;
    return control->AccessibleRole();
  }
  void* interface_cast(QAccessible::InterfaceType type) override {
    // Only the progress bar offers a value; for a label or a status line the base class answers.
    // The cast matters: the caller gets a bare pointer, which must point at the value part of this
    // object, not at its start.
    if (type == QAccessible::ValueInterface && qobject_cast<TKvProgressBar*>(control_) != nullptr)
      return static_cast<QAccessibleValueInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name) {
      // A label decides the name even when its text is empty; the control's own name counts only
      // without a label.
      if (QWidget* label = WidgetProperty(control_, kLabelProperty)) return SpokenText(label);
      const QString name = control_->AccessibleName();
      if (!name.isEmpty()) return name;
    }
    if (t == QAccessible::Value) {
      // The bar's own text is its value, so a bar with a label is read as the label followed by
      // this text.
      if (auto* bar = qobject_cast<TKvProgressBar*>(control_)) return bar->AccessibleName();
    }
    return QAccessibleWidget::text(t);
  }
  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    // The control adjusts the state Qt has already worked out, so this must come after the base
    // call.
    control_->AccessibleState(&s);
    return s;
  }
  TRelations relations(QAccessible::Relation match) const override {
    return QAccessibleWidget::relations(match) + LabelRelations(control_, match);
  }

  // The value of the progress bar.
  QVariant currentValue() const override { return Bar() ? QVariant(qlonglong(Bar()->GetPosition())) : QVariant(); }
  // Left empty so that assistive tools cannot move the bar.
  void setCurrentValue(const QVariant&) override {}
  QVariant maximumValue() const override { return Bar() ? QVariant(qlonglong(Bar()->GetMax())) : QVariant(); }
  QVariant minimumValue() const override { return Bar() ? QVariant(qlonglong(Bar()->GetMin())) : QVariant(); }
  QVariant minimumStepSize() const override { return QVariant(1); }

 private:
  // Null for labels and status lines, whose value queries then return invalid variants.
  TKvProgressBar* Bar() const { return qobject_cast<TKvProgressBar*>(control_); }
  TOwnerDrawControl* control_;
};

// The e-mail and description boxes: editable text named after their label, with the text
// itself for reading back.
class TFieldAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
 public:
  explicit TFieldAccessible(QWidget* field) : QAccessibleWidget(field, QAccessible::EditableText) {}

  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }
  QString text(QAccessible::Text t) const override {
    // Looked up at each query, so a changed label caption is spoken without further notice.
    if (t == QAccessible::Name) return SpokenText(WidgetProperty(widget(), kLabelProperty));
    if (t == QAccessible::Value) return All();
    return QAccessibleWidget::text(t);
  }
  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.editable = true;
    s.multiLine = qobject_cast<QPlainTextEdit*>(widget()) != nullptr;
    return s;
  }
  TRelations relations(QAccessible::Relation match) const override {
    return QAccessibleWidget::relations(match) + LabelRelations(widget(), match);
  }

  // The text, read only through this interface (typing goes through the keyboard).
  void selection(int, int* start, int* end) const override { *start = *end = 0; }
  int selectionCount() const override { return 0; }
  void addSelection(int, int) override {}
  void removeSelection(int) override {}
  void setSelection(int, int, int) override {}
  int cursorPosition() const override {
    if (auto* line = qobject_cast<QLineEdit*>(widget())) return line->cursorPosition();
    // The position counts a paragraph break as one character, as the plain text does, so it fits
    // the offsets used by the text methods below.
    if (auto* plain = qobject_cast<QPlainTextEdit*>(widget())) return plain->textCursor().position();
    return 0;
  }
  void setCursorPosition(int position) override {
    if (auto* line = qobject_cast<QLineEdit*>(widget())) line->setCursorPosition(position);
  }
  // The end is exclusive: for "abcdef", start 2 and end 5 give "cde".
  QString text(int start, int end) const override { return All().mid(start, end - start); }
  int characterCount() const override { return static_cast<int>(All().size()); }
  QRect characterRect(int) const override { return QRect(); }
  int offsetAtPoint(const QPoint&) const override { return -1; }
  void scrollToSubstring(int, int) override {}
  // Reports an empty run at the offset with no attributes, so no formatting is announced.
  QString attributes(int offset, int* start, int* end) const override {
    *start = offset;
    *end = offset;
    return QString();
  }

 private:
  QString All() const {
    if (auto* line = qobject_cast<QLineEdit*>(widget())) return line->text();
    if (auto* plain = qobject_cast<QPlainTextEdit*>(widget())) return plain->toPlainText();
    return QString();
  }
};

// One link of a hyperlink rich text: a link named by its text whose action follows it.
class TLinkAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
 public:
  // The entry is an index into the text's link table, not the link's place among the children; the
  // two differ once a wrapped link takes several entries.
  TLinkAccessible(TSRichEdit* text, int entry) : text_(text), entry_(entry) {}

  // Fails when the text widget is gone or the table no longer has this entry. The name, rectangle,
  // state and action check it before they touch the link.
  bool isValid() const override { return text_ != nullptr && text_->Links().At(entry_) != nullptr; }
  // A link is no QObject, so Qt cannot find its interface through an object; the parent registers
  // it and reaches it by identifier.
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return text_ ? text_->window()->windowHandle() : nullptr; }
  QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(text_); }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QString text(QAccessible::Text t) const override {
    if (!isValid()) return QString();
    const TLinkInfo& link = *text_->Links().At(entry_);
    // With the text "See the site now", position 4 and length 8 give "the site".
    if (t == QAccessible::Name) return text_->toPlainText().mid(link.posLink, link.lenLink).simplified();
    return QString();
  }
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override {
    if (!isValid()) return QRect();
    auto* keyboard = EnableLinkKeyboard(text_);
    const QRect local = keyboard->LinkRect(entry_);
    // The link's rectangle is relative to the viewport, while accessibility rectangles are in
    // screen coordinates.
    return QRect(text_->viewport()->mapToGlobal(local.topLeft()), local.size());
  }
  QAccessible::Role role() const override { return QAccessible::Link; }
  QAccessible::State state() const override {
    QAccessible::State s;
    if (!isValid()) {
      s.invalid = true;
      return s;
    }
    s.focusable = true;
    s.linked = true;
    // Both conditions are needed: the keyboard helper may name a link while the focus is in
    // another widget.
    s.focused = text_->hasFocus() && EnableLinkKeyboard(text_)->FocusedLink() == entry_;
    s.invisible = !text_->isVisible();
    return s;
  }
  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::ActionInterface) return static_cast<QAccessibleActionInterface*>(this);
    return nullptr;
  }
  QStringList actionNames() const override { return {pressAction()}; }
  void doAction(const QString& name) override {
    // A link that vanished after the screen reader listed it is ignored here instead of being
    // activated.
    if (name == pressAction() && isValid()) text_->ActivateLink(entry_);
  }
  QStringList keyBindingsForAction(const QString&) const override { return {QStringLiteral("Return")}; }

 private:
  // A guarded pointer, as this interface belongs to Qt's registry and can still be asked after the
  // widget is destroyed.
  QPointer<TSRichEdit> text_;
  int entry_;
};

// A hyperlink rich text: a static text named by what it says, its links as children.
class TRichTextAccessible : public QAccessibleWidget {
 public:
  explicit TRichTextAccessible(TSRichEdit* text) : QAccessibleWidget(text, QAccessible::StaticText), text_(text) {
    // The children are built from the helper's list of links, so it is set up before the first
    // query.
    EnableLinkKeyboard(text);
  }
  // Qt does not remove the registered links along with their parent. Clear works on the
  // identifiers alone and never touches the text widget, which may already be going away.
  ~TRichTextAccessible() override { Clear(); }

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name) return text_->toPlainText().simplified();
    return QAccessibleWidget::text(t);
  }
  int childCount() const override { return static_cast<int>(Links().size()); }
  QAccessibleInterface* child(int index) const override {
    const std::vector<QAccessible::Id>& ids = Links();
    return index >= 0 && index < static_cast<int>(ids.size()) ? QAccessible::accessibleInterface(ids[index]) : nullptr;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    const std::vector<QAccessible::Id>& ids = Links();
    for (size_t i = 0; i < ids.size(); ++i) {
      if (QAccessible::accessibleInterface(ids[i]) == child) return static_cast<int>(i);
    }
    return -1;
  }
  QAccessibleInterface* childAt(int x, int y) const override {
    // Takes screen coordinates; where rectangles overlap, the first link wins.
    for (int i = 0; i < childCount(); ++i) {
      if (child(i)->rect().contains(x, y)) return child(i);
    }
    return nullptr;
  }
  // The child for a link table entry (focus events go to it).
  QAccessibleInterface* LinkChild(int entry) const {
    const std::vector<QAccessible::Id>& ids = Links();
    for (size_t i = 0; i < ids.size(); ++i) {
      if (entries_[i] == entry) return QAccessible::accessibleInterface(ids[i]);
    }
    return nullptr;
  }

 private:
  // One child per link (a link wrapped over several lines has several table entries).
  const std::vector<QAccessible::Id>& Links() const {
    const QList<int> entries = EnableLinkKeyboard(text_)->LinkStarts();
    // An unchanged list keeps the children, so identifiers a screen reader holds stay good. If the
    // starts go from 0, 2 to 0, 2, 3, the two old links are dropped and three new ones registered.
    // Text edits that leave the starts alone need no rebuild, since links read their name and
    // place live.
    if (entries != entries_) {
      Clear();
      entries_ = entries;
      // Registration hands each link to Qt, which owns it until its identifier is deleted.
      for (int entry : entries_)
        ids_.push_back(QAccessible::registerAccessibleInterface(new TLinkAccessible(text_, entry)));
    }
    return ids_;
  }
  void Clear() const {
    // Deletes the interface as well as its identifier, so pointers returned by child() earlier
    // must not be kept across a rebuild.
    for (QAccessible::Id id : ids_) QAccessible::deleteAccessibleInterface(id);
    ids_.clear();
    entries_.clear();
  }

  TSRichEdit* text_;
  // Parallel lists: ids_[i] is the child made for entries_[i], so both change together. They are
  // mutable because Qt's const queries refresh them.
  mutable QList<int> entries_;
  mutable std::vector<QAccessible::Id> ids_;
};

// Null means "not mine" and lets Qt ask the factories installed earlier. The order of the tests
// matters: a window role overrides everything else, and a hyperlink text is taken before labels
// are looked at.
QAccessibleInterface* PartsFactory(const QString&, QObject* object) {
  auto* widget = qobject_cast<QWidget*>(object);
  if (widget == nullptr) return nullptr;
  if (const QVariant role = widget->property(kWindowRoleProperty); role.isValid())
    return new QAccessibleWidget(widget, static_cast<QAccessible::Role>(role.toInt()));
  if (auto* text = qobject_cast<TSRichEdit*>(widget)) return new TRichTextAccessible(text);
  // An edit box without a label is left to the other factories, as the field class takes its name
  // from the label alone.
  if (WidgetProperty(widget, kLabelProperty) != nullptr &&
      (qobject_cast<QLineEdit*>(widget) || qobject_cast<QPlainTextEdit*>(widget)))
    return new TFieldAccessible(widget);
  if (auto* control = qobject_cast<TOwnerDrawControl*>(widget)) {
    // Other owner-drawn controls need no relations, status role or value and are passed on.
    if (WidgetProperty(widget, kLabelProperty) || WidgetProperty(widget, kLabelForProperty) ||
        widget->property(kStatusProperty).toBool() || qobject_cast<TKvProgressBar*>(widget))
      return new TPartAccessible(control);
  }
  return nullptr;
}

}  // namespace

void StartAccessibilityBridge() {
  // Asking whether a screen reader listens makes Qt set up its platform bridge.
  (void)QAccessible::isActive();
}

void InstallAccessibleParts() {
  // The static initialiser runs once, so each setter can call this freely without installing the
  // factory again.
  static const bool installed = [] {
    InstallControlAccessibility();  // first, so these parts are asked before it
    QAccessible::installFactory(PartsFactory);
    return true;
  }();
  (void)installed;
}

void SetAccessibleLabel(QWidget* field, QWidget* label) {
  if (field == nullptr || label == nullptr) return;
  InstallAccessibleParts();
  // Stored in both directions: the field takes its name from the label, and the label can point
  // back to its field.
  field->setProperty(kLabelProperty, QVariant::fromValue<QObject*>(label));
  label->setProperty(kLabelForProperty, QVariant::fromValue<QObject*>(field));
}

QWidget* AccessibleLabelOf(const QWidget* field) {
  return field != nullptr ? WidgetProperty(field, kLabelProperty) : nullptr;
}

void SetAccessibleWindowRole(QWidget* window, QAccessible::Role role) {
  if (window == nullptr) return;
  InstallAccessibleParts();
  // Kept as a plain integer, the form in which the factory reads it back.
  window->setProperty(kWindowRoleProperty, static_cast<int>(role));
}

void SetAccessibleStatus(QWidget* label) {
  if (label == nullptr) return;
  InstallAccessibleParts();
  // Takes effect on owner-drawn controls only; the factory does not look at this mark on other
  // widgets.
  label->setProperty(kStatusProperty, true);
}

}  // namespace tolvex::controls
