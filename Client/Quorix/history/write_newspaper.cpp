// write_newspaper FILE: writes the history window's newspaper picture as a
// BMP file (the installer puts it in the client's working directory).
#include <QGuiApplication>
#include <cstdio>

#include "Client/Quorix/history/newspaper_picture.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: write_newspaper FILE\n");
    return 1;
  }
  QGuiApplication application(argc, argv);
  if (!quorix::client::writeNewspaperPicture(QString::fromLocal8Bit(argv[1]))) {
    std::fprintf(stderr, "write_newspaper: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
