// The newspaper picture of the history window, drawn here and written as
// the file NewsPaper.bmp that the window reads from the working directory.
// Pure blue marks the pixels outside the window's shape.
#pragma once

#include <QImage>
#include <QString>

namespace quorix::client {

inline constexpr const char* kNewspaperFile = "NewsPaper.bmp";

QImage drawNewspaperPicture();
// Writes the picture as a BMP file; false when it cannot be written.
bool writeNewspaperPicture(const QString& path);

}  // namespace quorix::client
