/*
 * Registers the rich text row, with a link at rest, the same link under the mouse and a text of
 * coloured runs. The texts carry their formatting as bracketed tags, which the control parses when
 * the link text is set. The hover sample finds its link through the control's own list and sends a
 * mouse move to that spot.
 */
#include "gallery.h"
#include "ui/controls/fonts.h"
#include "ui/controls/rich_edit.h"

#include <QApplication>
#include <QMouseEvent>

namespace tolvex::gallery {
namespace {

using controls::TSRichEdit;

const QString kText = QStringLiteral(
    "Please try to restart the program after sending. If this error appears repeatedly, please get in touch "
    "with our [url=cc]customer support[/url].");

TSRichEdit* Rich(QWidget* host, const QString& text) {
  auto* edit = new TSRichEdit(host);
  edit->setFont(controls::FontFromHeight(QStringLiteral("Segoe UI"), -12));
  edit->SetFontColor(7039851);
  edit->SetEnabledText(false);
  edit->resize(300, 50);
  edit->SetLinkText(text, false, true);
  return edit;
}

const bool kRich = RegisterSection(55, "Hyperlink rich text\n(TSRichEdit)", [](QWidget* host) {
  TSRichEdit* hovered = Rich(host, kText);
  TSRichEdit* runs = Rich(host, QStringLiteral("Status: [clr=255/b]failed[/clr], [clr=0/i]see the log[/clr] "
                                               "or [url=https://example.org]the help[/url][eol][clr=3381504/u]A "
                                               "green underlined run[/clr]"));
  return QList<TSample>{{"link", Rich(host, kText)},
                        {"link under the mouse", hovered,
                         [](QWidget* w) {
                           // The cast holds because this sample's widget comes from Rich.
                           auto* edit = static_cast<TSRichEdit*>(w);
                           const controls::TLinkInfo* link = edit->Links().At(0);
                           if (link == nullptr) return;
                           // Aims at the fourth character of the link, a little right of and below
                           // its corner, so the point falls inside the text and not on its edge.
                           const QPointF at(edit->CharToPos(link->posLink + 3) + QPoint(2, 6));
                           QMouseEvent move(QEvent::MouseMove, at, edit->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                                            Qt::NoModifier);
                           // Sent to the viewport, the child widget through which a Qt scroll area
                           // receives its mouse events.
                           QApplication::sendEvent(edit->viewport(), &move);
                         }},
                        {"coloured runs", runs}};
});

}  // namespace
}  // namespace tolvex::gallery
