#pragma once

#include <optional>
#include <vector>

#include "platform/desktop/Desktop.h"

namespace tapestra {

// Where a desktop that draws the wallpaper itself puts the picture. Pure geometry, so the
// rules can be tested without a display.

Rect Intersect(const Rect& a, const Rect& b);
// The smallest rectangle holding all of them (empty input: an empty rectangle).
Rect BoundingBox(const std::vector<Rect>& rects);

// One drawing of the picture: scaled to picture.width × picture.height with its top-left
// corner at picture.x, picture.y, painted only inside clip. A tiled drawing repeats the
// picture rightwards and downwards from that corner until clip is covered.
struct PictureDrawing {
  Rect clip;
  Rect picture;
  bool tiled = false;
  friend bool operator==(const PictureDrawing&, const PictureDrawing&) = default;
};

// The drawings that place a pictureWidth × pictureHeight picture on the given monitors
// (root window coordinates). Without monitors the whole screen counts as one. Span covers
// the monitors' bounding box like fill; the other placements repeat on every monitor.
// Everything the drawings leave uncovered shows the background colour.
std::vector<PictureDrawing> LayoutWallpaper(Placement placement, int pictureWidth,
                                            int pictureHeight, const std::vector<Rect>& monitors,
                                            ScreenSize screen);

// The part of a scaled drawing that shows inside its clip: the source pixels under it,
// widened to whole pixels, and where they land once scaled. Drawing only that part keeps a
// huge scale factor from making a huge intermediate picture. Nothing when nothing shows.
struct ScaledPart {
  Rect source;
  Rect target;
};
std::optional<ScaledPart> VisibleScaledPart(const PictureDrawing& drawing, int sourceWidth,
                                            int sourceHeight);

// True when every pixel of the screen is painted by some drawing, so the background colour
// shows nowhere.
bool CoversScreen(const std::vector<PictureDrawing>& drawings, ScreenSize screen);

}  // namespace tapestra
