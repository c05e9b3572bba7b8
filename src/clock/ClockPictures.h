#pragma once

#include <QByteArray>
#include <QImage>
#include <memory>

#include "clock/ClockDrawing.h"
#include "platform/canvas/QImageCanvas.h"

namespace tapestra {

// The clock's pictures shipped inside the program: dial faces, the backdrop disc and the
// hand-shape file.

// Dial face bgType (1 … 21) as drawn, with its alpha channel (transparent background and
// face), at size × size pixels, taken from the sharper of the two masters; a null picture
// for any other number.
QImage DialPicture(std::int32_t bgType, int size);
// The dial face flattened for the command-line tool: 128 × 128, 24 bits, laid over pure
// white. A null picture for a number without a dial.
QImage GetFrame(std::int32_t bgType);

// The backdrop disc: white, touching all four edges, its edge fading into transparency.
QImage BackdropPicture(int size);
// The same as a 24-bit picture: the disc on black.
QImage BackdropOnBlack();

// The Hands.dat that comes with the program, copied to the data folder when none is there.
QByteArray ShippedHandsData();

// The clock's layers as the window stacks them, bottom first: the dial, the read-out box,
// the hour, minute and second hands. Each layer is redrawn on its own; Composed() lays them
// together with their alpha, so edges blend with whatever is behind the clock. The layers keep
// their own face, sized from the look's ClockSize.
class ClockLayers {
 public:
  ClockLayers(HandTables hands, const ClockLook& look);
  ~ClockLayers();

  // The look changed (size, dial, hand type, colours, font): the face takes the size, and all
  // layers are rebuilt at the next draw calls; the dial at once.
  void SetLook(const ClockLook& look);
  const ClockLook& Look() const { return look_; }
  const ClockFace& Face() const { return face_; }

  void DrawHourAndMinute(int hour, int minute);
  void DrawSecond(int second);
  void DrawDigit(int hour, int minute, int second);
  // All three hands and, when shown, the read-out.
  void DrawAll(int hour, int minute, int second);

  // The layers laid together: premultiplied ARGB, transparent where nothing is drawn.
  const QImage& Composed();

 private:
  void Rebuild();
  void ComposeUnderSecond();

  ClockFace face_;
  ClockLook look_;
  QImage dial_;
  std::unique_ptr<QImageCanvas> hour_, minute_, second_, digit_;
  // Dial, read-out box, hour and minute hands laid together: what lies under the second hand.
  QImage under_;
  QImage composed_;
  bool underDirty_ = true;
  bool dirty_ = true;
};

}  // namespace tapestra
