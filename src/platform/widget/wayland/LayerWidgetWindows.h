#pragma once

// The widget and backdrop windows as layer surfaces on a connection of our own (see the .cpp),
// made on any connection for the tests; the backend table makes them on the process's one.

#include <QString>
#include <memory>

#include "platform/widget/DesktopWidgetWindow.h"
#include "platform/widget/WidgetMoveFrame.h"

namespace tapestra::widget {

class WaylandConnection;

// name: the widget's name for its users, written in the caption bar of move mode's frame.
std::unique_ptr<DesktopWidgetWindow> CreateLayerWidget(WaylandConnection& connection,
                                                       const QString& name);
std::unique_ptr<DesktopBackdropWindow> CreateLayerBackdrop(WaylandConnection& connection);
// The frame the layer draws around a widget in move mode.
FrameMetrics LayerFrame();

}  // namespace tapestra::widget
