// Saves what the X display in $DISPLAY shows as a PNG file, for the demo's
// record of the launcher window when it runs without a screen of its own.
#include <cstdio>

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: thassarin-screenshot FILE.png\n");
    return 2;
  }
  QGuiApplication application(argc, argv);
  QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr || !screen->grabWindow(0).save(QString::fromLocal8Bit(argv[1]), "PNG")) {
    std::fprintf(stderr, "thassarin-screenshot: cannot save %s\n", argv[1]);
    return 1;
  }
  return 0;
}
