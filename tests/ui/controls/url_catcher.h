// Receives what the desktop's default handler would open (QDesktopServices::setUrlHandler),
// so a test clicks links without starting a browser.
#pragma once

#include <QObject>
#include <QUrl>

#include <vector>

namespace tolvex::controls::test {

class UrlCatcher : public QObject {
  Q_OBJECT

 public:
  std::vector<QUrl> urls;

 public slots:
  void Open(const QUrl& url) { urls.push_back(url); }
};

}  // namespace tolvex::controls::test
