// The layer widgets against a small compositor of the test's own (FakeCompositor): which output
// and place a surface gets from the desktop's monitors, the outputs' changes taken at their
// done events, the input region, shared-memory buffers used again, the event loop that never
// waits on the socket, a broken connection made again, and move mode's drag and drop.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QImage>
#include <QPainter>
#include <functional>
#include <memory>
#include <string>

#include "platform/widget/WidgetScreens.h"
#include "platform/widget/wayland/LayerWidgetWindows.h"
#include "platform/widget/wayland/WaylandConnection.h"
#include "support/OffscreenApp.h"
#include "wayland/FakeCompositor.h"

namespace tapestra::widget {
namespace {

using test::FakeLayer;
using test::FakeOutput;
using test::FakeRect;
using test::FakeState;
using test::GrabCoordinates;

constexpr std::uint32_t kTopLeft = 1 | 4;  // the widgets' anchors

// DP-1 at the origin and DP-2 of scale 2 to its right, as the compositor has them.
std::vector<FakeOutput> TwoOutputs(int usableHeight = 0) {
  FakeOutput left;
  left.name = "DP-1";
  left.logical = {0, 0, 640, 480};
  left.usableHeight = usableHeight;
  FakeOutput right;
  right.name = "DP-2";
  right.logical = {640, 0, 480, 360};
  right.scale = 2;
  return {left, right};
}

Monitor Named(const char* name, Rect geometry, bool primary = false) {
  return {name, geometry, {geometry.width, geometry.height}, 1.0, primary};
}

// A picture of one colour with a see-through column down its right end.
QImage Picture(QSize size, QRgb colour) {
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(colour);
  for (int y = 0; y < size.height(); ++y) image.setPixel(size.width() - 1, y, 0);
  return image;
}

class LayerWidgets : public ::testing::Test {
 protected:
  LayerWidgets() {
    test::OffscreenApp("layer_widget_tests");
    monitors = {Named("DP-1", {0, 0, 640, 480}, true), Named("DP-2", {640, 0, 480, 360})};
    SetWidgetMonitors([this] { return monitors; });
  }
  ~LayerWidgets() override { SetWidgetMonitors(nullptr); }

  void open(std::vector<FakeOutput> outputs = TwoOutputs()) {
    fake = std::make_unique<test::FakeCompositor>(std::move(outputs));
    connection = std::make_unique<WaylandConnection>([this] { return fake->connect(); });
    ASSERT_TRUE(connection->open());
  }

  // Each side has handled what the other sent.
  void settle() {
    fake->run([](FakeState&) {});
    connection->roundtrip();
    QCoreApplication::processEvents();
  }

  // Runs the event loop until done holds; false when it does not within ten seconds.
  static bool waitFor(const std::function<bool()>& done) {
    const QDeadlineTimer deadline(10000);
    while (!done()) {
      if (deadline.hasExpired()) return false;
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    return true;
  }

  // The widgets' layer surfaces on the compositor now (not the probes stretched over outputs).
  std::vector<FakeLayer*> widgetLayers(FakeState& s) {
    std::vector<FakeLayer*> found;
    for (FakeLayer* l : s.layersOf("desktop")) {
      if (l->current.anchor == kTopLeft) found.push_back(l);
    }
    return found;
  }

  struct Seen {
    std::string output;
    FakeRect place;  // in the layout
    int left = 0, top = 0;
    QSize buffer;
    bool found = false;
  };
  Seen seen() {
    Seen out;
    fake->run([&](FakeState& s) {
      const std::vector<FakeLayer*> layers = widgetLayers(s);
      if (layers.size() != 1) return;
      const FakeLayer& l = *layers[0];
      out.found = true;
      out.output = l.output;
      out.place = s.placeOf(l);
      out.left = l.current.left;
      out.top = l.current.top;
      if (l.surface->buffer != nullptr) {
        const test::FakeBuffer& b = *s.buffers.at(l.surface->buffer);
        out.buffer = QSize(b.width, b.height);
      }
    });
    return out;
  }

  std::unique_ptr<DesktopWidgetWindow> showWidget(const QRect& place) {
    auto w = CreateLayerWidget(*connection, QStringLiteral("カレンダー"));
    w->setGeometry(place);
    w->setPicture(Picture(place.size(), 0xFF2050A0));
    w->show();
    settle();
    return w;
  }

  std::vector<Monitor> monitors;
  std::unique_ptr<test::FakeCompositor> fake;
  std::unique_ptr<WaylandConnection> connection;
};

// The desktop's monitors say where each output is (matched by name); the compositor's own
// places count only when they name none. A picture has one pixel per logical pixel, whatever
// the output's scale.
TEST_F(LayerWidgets, OutputsTakeTheDesktopsPlacesByName) {
  struct Case {
    const char* what;
    std::vector<Monitor> monitors;
    int left, top;
  };
  const Case cases[] = {
      {"the desktop's place",
       {Named("DP-1", {0, 0, 640, 480}, true), Named("DP-2", {700, 50, 480, 360})},
       50,
       50},
      {"no name known: the compositor's", {Named("LEFT", {0, 0, 640, 480}, true)}, 110, 100},
  };
  open();
  for (const Case& c : cases) {
    monitors = c.monitors;
    auto widget = showWidget(QRect(750, 100, 100, 50));
    const Seen s = seen();
    ASSERT_TRUE(s.found) << c.what;
    EXPECT_EQ(s.output, "DP-2") << c.what;
    EXPECT_EQ(s.left, c.left) << c.what;
    EXPECT_EQ(s.top, c.top) << c.what;
    EXPECT_EQ(s.buffer, QSize(100, 50)) << c.what;
  }
}

// A monitor change moves a shown widget's surface to the output its place now lies on.
TEST_F(LayerWidgets, AMonitorChangePlacesTheSurfaceAgain) {
  open();
  monitors = {Named("DP-1", {0, 0, 640, 480}, true)};
  auto widget = showWidget(QRect(700, 100, 100, 50));
  EXPECT_EQ(seen().output, "DP-1") << "DP-2 is no monitor of the desktop yet";
  EXPECT_EQ(seen().left, 700);
  monitors.push_back(Named("DP-2", {640, 0, 480, 360}));
  connection->monitorsChanged();
  settle();
  EXPECT_EQ(seen().output, "DP-2");
  EXPECT_EQ(seen().left, 60);
}

// An output's new name counts from its done event on, not from the name event.
TEST_F(LayerWidgets, AnOutputChangesAtItsDoneEvent) {
  open();
  monitors = {Named("DP-1", {0, 0, 640, 480}, true), Named("HDMI-A-1", {640, 0, 480, 360})};
  auto widget = showWidget(QRect(700, 100, 100, 50));
  ASSERT_EQ(seen().output, "DP-1");
  fake->renameOutput("DP-2", "HDMI-A-1", false);
  settle();
  connection->monitorsChanged();
  settle();
  EXPECT_EQ(seen().output, "DP-1") << "named before its done event";
  fake->renameOutput("HDMI-A-1", "HDMI-A-1", true);
  settle();
  EXPECT_EQ(seen().output, "HDMI-A-1");
  EXPECT_EQ(seen().left, 60);
}

// Every pixel that is shown takes the pointer, also at the edges and on an output of scale 2;
// see-through pixels let it through.
TEST_F(LayerWidgets, TheInputRegionIsTheShownPixels) {
  open();
  QImage picture(40, 20, QImage::Format_ARGB32_Premultiplied);
  picture.fill(Qt::transparent);
  for (int y = 3; y < 7; ++y) picture.setPixel(3, y, 0xFF000000);    // one pixel wide, at odd x
  for (int x = 5; x < 40; ++x) picture.setPixel(x, 19, 0x80400000);  // the last row, half covered
  picture.setPixel(39, 0, 0x01010101);                               // a corner, barely there
  auto widget = CreateLayerWidget(*connection, QStringLiteral("w"));
  widget->setGeometry(QRect(701, 33, 40, 20));  // on DP-2, of scale 2
  widget->setPicture(picture);
  widget->show();
  settle();
  int wrong = 0, checked = 0;
  fake->run([&](FakeState& s) {
    const std::vector<FakeLayer*> layers = widgetLayers(s);
    ASSERT_EQ(layers.size(), 1u);
    const test::FakeSurface& surface = *layers[0]->surface;
    ASSERT_NE(surface.buffer, nullptr);
    const test::FakeBuffer& b = *s.buffers.at(surface.buffer);
    for (int y = 0; y < b.height; ++y) {
      for (int x = 0; x < b.width; ++x) {
        const bool shown = (b.pixel(x, y) >> 24) != 0;
        const bool takes = surface.takesInput(x / surface.scale, y / surface.scale);
        wrong += shown != takes;
        checked += shown;
      }
    }
  });
  EXPECT_EQ(checked, 4 + 35 + 1);
  EXPECT_EQ(wrong, 0);
}

// A widget redrawn over and over (the clock, every second) uses its two buffers in turn: one
// pool, two buffers, never a new file. While the compositor holds both, the newest picture
// waits and is shown when one comes back; a new size makes one new pool.
TEST_F(LayerWidgets, BuffersAreUsedAgain) {
  open();
  auto widget = showWidget(QRect(100, 100, 64, 32));
  for (int i = 0; i < 12; ++i) {
    widget->setPicture(Picture(QSize(64, 32), i % 2 == 0 ? 0xFF102030 : 0xFF405060));
    settle();
  }
  const auto shownColour = [&] {
    std::uint32_t colour = 0;
    fake->run([&](FakeState& s) {
      const test::FakeSurface& surface = *widgetLayers(s).at(0)->surface;
      colour = s.buffers.at(surface.buffer)->pixel(0, 0);
    });
    return colour;
  };
  EXPECT_EQ(shownColour(), 0xFF405060u);
  fake->run([](FakeState& s) {
    EXPECT_EQ(s.poolsMade, 1);
    EXPECT_EQ(s.buffersMade, 2);
    s.releaseBuffers = false;
  });
  widget->setPicture(Picture(QSize(64, 32), 0xFF111111));
  settle();
  widget->setPicture(Picture(QSize(64, 32), 0xFF222222));
  settle();
  EXPECT_EQ(shownColour(), 0xFF111111u) << "both buffers held: the newest waits";
  fake->run([](FakeState& s) { s.releaseBuffers = true; });
  fake->releaseBuffers();
  settle();
  EXPECT_EQ(shownColour(), 0xFF222222u);
  widget->setGeometry(QRect(100, 100, 80, 40));
  widget->setPicture(Picture(QSize(80, 40), 0xFF333333));
  settle();
  fake->run([](FakeState& s) { EXPECT_EQ(s.poolsMade, 2); });
}

// The socket notifier can fire with nothing left to read (a roundtrip took it): reading then
// returns at once instead of waiting for the compositor's next event.
TEST_F(LayerWidgets, ReadingNeverWaitsForTheCompositor) {
  open();
  auto widget = showWidget(QRect(100, 100, 64, 32));
  connection->roundtrip();
  connection->readEvents();
  connection->readEvents();
  EXPECT_TRUE(connection->connected());
  EXPECT_EQ(seen().left, 100);
}

// A connection that closes or breaks on a protocol error is made again, once said; the shown
// widgets come back at their places.
TEST_F(LayerWidgets, ABrokenConnectionIsMadeAgain) {
  open();
  auto widget = showWidget(QRect(100, 120, 64, 32));
  testing::internal::CaptureStderr();
  for (const bool closed : {true, false}) {
    const int before = connection->connections();
    if (closed) {
      fake->dropClients();
    } else {
      fake->protocolError();
    }
    EXPECT_TRUE(waitFor([&] { return connection->connections() > before && seen().found; }))
        << (closed ? "closed" : "protocol error");
    const Seen s = seen();
    EXPECT_EQ(s.left, 100);
    EXPECT_EQ(s.top, 120);
    EXPECT_EQ(s.buffer, QSize(64, 32));
  }
  // Ours, not libwayland's own report of the error.
  const std::string said = testing::internal::GetCapturedStderr();
  const std::string told = "tapestra: the desktop calendar and clock lost their Wayland";
  EXPECT_NE(said.find(told), std::string::npos) << said;
  EXPECT_EQ(said.find(told), said.rfind(told)) << "said once: " << said;
}

// While the compositor cannot be reached (restarting), the connection is tried again until it
// stands.
TEST_F(LayerWidgets, AConnectionThatCannotBeMadeIsTriedAgain) {
  open();
  auto widget = showWidget(QRect(100, 120, 64, 32));
  testing::internal::CaptureStderr();
  fake->refuse = true;
  fake->dropClients();
  EXPECT_TRUE(waitFor([&] { return !connection->connected(); }));
  QCoreApplication::processEvents();
  EXPECT_FALSE(connection->connected());
  fake->refuse = false;
  EXPECT_TRUE(waitFor([&] { return connection->connected() && seen().found; }));
  EXPECT_EQ(seen().left, 100);
  testing::internal::GetCapturedStderr();
}

// Move mode: a press on the caption bar and the pointer's way from there move the picture by
// exactly that way, however the compositor counts the pointer on the pressed surface, which
// stays put until the drop. The caption bar never resizes, not even at its top border.
struct DragCase {
  const char* name;
  GrabCoordinates grab;
  int pressX, pressY;  // on the framed surface
  int dx, dy;
};

class LayerDrag : public LayerWidgets, public ::testing::WithParamInterface<DragCase> {};

TEST_P(LayerDrag, FollowsThePointerFromThePress) {
  const DragCase& c = GetParam();
  open();
  fake->grab = c.grab;
  const QRect start(100, 150, 200, 100);
  auto widget = showWidget(start);
  int moves = 0;
  widget->onMoved = [&](const QRect&) { ++moves; };
  widget->setMoveMode(true);
  settle();
  const FrameMetrics f = LayerFrame();
  const QPoint framed = start.topLeft() - QPoint(f.bar, f.captionHeight);
  FakeLayer* layer = nullptr;
  fake->run([&](FakeState& s) { layer = widgetLayers(s).at(0); });
  double x = framed.x() + c.pressX, y = framed.y() + c.pressY;
  fake->pointerEnter(layer, x, y);
  fake->pointerButton(true);
  settle();
  for (int step = 0; step < 4; ++step) {
    x += c.dx / 4.0;
    y += c.dy / 4.0;
    fake->pointerMove(x, y);
    settle();
    EXPECT_EQ(seen().place.x, framed.x()) << "the pressed surface stays";
  }
  fake->pointerButton(false);
  settle();
  EXPECT_EQ(widget->geometry(), start.translated(c.dx, c.dy));
  EXPECT_EQ(seen().place.x, framed.x() + c.dx);
  EXPECT_EQ(seen().place.y, framed.y() + c.dy);
  EXPECT_EQ(moves, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Caption, LayerDrag,
    ::testing::Values(DragCase{"RightFromPress", GrabCoordinates::FromPress, 50, 12, 100, 0},
                      DragCase{"RightFromNow", GrabCoordinates::FromNow, 50, 12, 100, 0},
                      DragCase{"DownStaysStraight", GrabCoordinates::FromPress, 80, 15, 0, 100},
                      DragCase{"TopBorderMoves", GrabCoordinates::FromPress, 100, 1, -40, 60},
                      DragCase{"CaptionEndMoves", GrabCoordinates::FromNow, 1, 20, 30, 30}),
    [](const auto& info) { return std::string(info.param.name); });

// A frame dropped with its caption bar under a panel (30 pixels of the output taken) comes
// back into view; the picture follows.
TEST_F(LayerWidgets, ADropUnderAPanelIsPulledBackIntoView) {
  open(TwoOutputs(450));
  const QRect start(100, 150, 200, 100);
  auto widget = showWidget(start);
  widget->setMoveMode(true);
  settle();
  FakeLayer* layer = nullptr;
  fake->run([&](FakeState& s) { layer = widgetLayers(s).at(0); });
  const FrameMetrics f = LayerFrame();
  fake->pointerEnter(layer, 150, 150 - f.captionHeight + 10);
  fake->pointerButton(true);
  settle();
  fake->pointerMove(150, 20);
  settle();
  fake->pointerButton(false);
  settle();
  EXPECT_EQ(seen().top, 30);
  EXPECT_EQ(widget->geometry().topLeft(), QPoint(100, 30 + f.captionHeight));
}

}  // namespace
}  // namespace tapestra::widget
