#pragma once
// Pictures of the whole desktop, for desktops that show one picture across all monitors:
// the placement and the colours drawn in by us, as the desktop would have drawn them.

#include <string>
#include <vector>

#include "base/Bitmap24.h"
#include "platform/desktop/Desktop.h"
#include "platform/desktop/DesktopLayout.h"

// Declared only: the X11 backends include this after Xlib, whose macros break Qt's headers.
class QImage;
class QPainter;

namespace tapestra {

// Bitmap24's rows are blue, green, red: Qt's BGR888 over the same bytes, without a copy.
QImage BitmapView(Bitmap24& bmp);
QImage BitmapView(const Bitmap24& bmp);

// The source pixels of a drawing's visible part, scaled to where they land.
QImage ScaledPiece(const QImage& source, const ScaledPart& part);

// Paints one drawing of the source; the painter's clip is left set to the drawing's.
void PaintDrawing(QPainter& painter, const QImage& source, const PictureDrawing& drawing);

// The area's picture (desktop coordinates; at the largest monitor scale, so no monitor loses
// pixels) with each wallpaper placed on its monitor over its own colour, and what lies on no
// monitor in gapColour. Empty when a file cannot be read or the picture would be too large.
Bitmap24 PaintMonitorWallpapers(const std::vector<MonitorWallpaper>& wallpapers, const Rect& area,
                                TColor gapColour);

// The monitors' bounding box in desktop coordinates.
Rect MonitorsBox(const std::vector<MonitorWallpaper>& wallpapers);

// The span placement for a desktop that shows one picture per monitor: the picture filled
// over the monitors' bounding box, cut into each monitor's share at its own pixels, in the
// monitors' order. Empty when the file cannot be read.
std::vector<Bitmap24> SpannedShares(const std::string& file, const std::vector<Monitor>& monitors,
                                    TColor colour);

// Pictures we draw for a desktop are written to the data folder under fresh names beginning
// with the prefix: a desktop may ignore a name it already shows. The names; empty when one
// could not be written (none of them is left then).
std::vector<std::string> WriteFreshPictures(const std::vector<Bitmap24>& pictures,
                                            const std::string& prefix);
// Removes the pictures of that prefix but those named.
void RemoveFreshPictures(const std::string& prefix, const std::vector<std::string>& keep);

// For a desktop with one picture across all monitors: paints the monitors' bounding box,
// the space between monitors in the primary wallpaper's colour, writes it to spanFile and
// hands it to the desktop spanned over the monitors.
bool SetSpannedWallpapers(Desktop& desktop, const std::vector<MonitorWallpaper>& wallpapers,
                          const std::string& spanFile);

}  // namespace tapestra
