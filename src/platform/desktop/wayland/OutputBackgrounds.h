#pragma once
// What the Wayland backends that give each output a background (sway's own, and swaybg
// processes of ours) have in common.

#include <string>
#include <vector>

#include "platform/desktop/session/SessionDesktop.h"

namespace tapestra {

// One output's background: the picture (empty for the colour alone), its mode and colour.
struct OutputBackground {
  std::string output;
  std::string file;
  Placement placement = Placement::Fill;
  TColor colour = 0;
};

class OutputBackgroundDesktop : public SessionDesktop {
 public:
  bool setWallpaper(const std::string& path) override;
  bool clearWallpaper() override;
  bool setMonitorWallpapers(const std::vector<MonitorWallpaper>& wallpapers,
                            const std::string& spanFile) override;
  TColor backgroundColor() override { return colour_; }
  // The colour goes around what is shown now, once something of ours is shown.
  bool setBackgroundColor(TColor color) override;

 protected:
  // The outputs a picture for all of them is given to.
  virtual std::vector<std::string> everyOutput() = 0;
  // Shows the backgrounds; false when the compositor refused one of them.
  virtual bool apply(const std::vector<OutputBackground>& backgrounds) = 0;

 private:
  // Shows them; the pictures drawn for a span go once they are not shown (those just drawn,
  // when the compositor refuses them).
  bool show(std::vector<OutputBackground> backgrounds, const std::vector<std::string>& drawn = {});
  bool showEverywhere(const std::string& file);
  // The compositor fills each output on its own: a picture spanned over several is cut into
  // each output's share first.
  bool showSpanned(const std::string& file, const std::vector<Monitor>& monitors);

  std::vector<OutputBackground> shown_;
};

}  // namespace tapestra
