// Receives what the desktop's default handler would open (QDesktopServices::setUrlHandler
// with the slot "Open"), so a test clicks links without starting a browser.
#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

namespace tolvex::test {

class UrlCatcher : public QObject {
  Q_OBJECT

 public:
  QList<QUrl> urls;

 public slots:
  void Open(const QUrl& url) { urls.append(url); }
};

}  // namespace tolvex::test
