// The dialog benchmark's floor: the least a Qt Widgets program does to map a window of
// the dialog's size with a line of text in the dialog's font, on the same X server.
#include <QApplication>
#include <QFont>
#include <QLabel>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QLabel window(QStringLiteral("Tolvex"));
  window.setFont(QFont(QStringLiteral("Tahoma"), 9));
  window.setWindowFlags(Qt::FramelessWindowHint);
  window.resize(480, 360);
  window.show();
  return app.exec();
}
