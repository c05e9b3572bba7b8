// Reports how an X window's shape treats a point, for the process tests:
//
//   shape_probe WINDOW X Y
//
// prints "input 0|1" and "bounding 0|1" (whether the point, in the window's coordinates,
// lies in its input and bounding shapes; an unshaped window holds every point of itself) and
// "inside X Y", a point of the input shape ("inside none" when it is empty).

#include <X11/Xlib.h>
#include <X11/extensions/shape.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

std::vector<XRectangle> Rectangles(Display* d, Window w, int kind) {
  int count = 0, ordering = 0;
  XRectangle* rects = XShapeGetRectangles(d, w, kind, &count, &ordering);
  std::vector<XRectangle> out(rects, rects + (rects != nullptr ? count : 0));
  if (rects != nullptr) XFree(rects);
  return out;
}

bool Inside(const std::vector<XRectangle>& rects, int x, int y) {
  for (const XRectangle& r : rects) {
    if (x >= r.x && y >= r.y && x < r.x + r.width && y < r.y + r.height) return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fputs("usage: shape_probe WINDOW X Y\n", stderr);
    return 2;
  }
  Display* d = XOpenDisplay(nullptr);
  if (d == nullptr) {
    std::fputs("shape_probe: no display\n", stderr);
    return 1;
  }
  const Window w = std::strtoul(argv[1], nullptr, 0);
  const int x = std::atoi(argv[2]), y = std::atoi(argv[3]);
  // Without a shape of its own the server reports the window's rectangle.
  const std::vector<XRectangle> input = Rectangles(d, w, ShapeInput);
  const std::vector<XRectangle> bounding = Rectangles(d, w, ShapeBounding);
  std::printf("input %d\nbounding %d\n", Inside(input, x, y) ? 1 : 0,
              Inside(bounding, x, y) ? 1 : 0);
  if (input.empty()) {
    std::printf("inside none\n");
  } else {
    std::printf("inside %d %d\n", input[0].x + input[0].width / 2,
                input[0].y + input[0].height / 2);
  }
  XCloseDisplay(d);
  return 0;
}
