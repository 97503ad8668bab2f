// Pictures of the window's glyph buttons and fault states, drawn for this
// program at run time (no bitmap files to lose).
#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

namespace kalverin {

// Names: "BITMAP_CONN", "BITMAP_DISCONN", "CONFIG", "HELP", "DB", "SEND",
// "REWIND", "STOP", "PLAY", "FF", "APP".
QPixmap glyph(const QString &name, int size = 24);
QIcon glyphIcon(const QString &name, int size = 24);

// State pictures of fault rows, kinds 0..4 (0 and 1 blink, 2 and 4 steady);
// a negative kind gives an empty picture of the same size.
QPixmap faultStatePicture(int kind);

} // namespace kalverin
