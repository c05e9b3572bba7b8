#pragma once

// The picture information dialog: the current picture's file name, wallpaper group and size, a
// thumbnail, and for a JPEG the Exif dump of the reader, shown as the reader produced it.
// Made once at start-up; the tray icon's double click refills and shows it.

#include <QDialog>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/desktop/Monitor.h"

namespace Ui {
class TFormInfo;
}

namespace tapestra {

class MessageBox;

// What the dialog asks the picture library; the program entry connects these to the library
// (the group name of a path, "" for none, and its "W x H pix" text). Either may throw; the
// dialog reports the error and is not shown.
struct PictureFacts {
  std::function<std::string(const std::string& path)> GetCategoryName;
  std::function<std::string(const std::string& path)> GetPictureInfo;
};

// One monitor's picture, as the dialog's monitor list offers it.
struct MonitorPicture {
  std::string label;  // "モニター1: DP-1 1920×1080 (プライマリ)"
  std::string path;
  bool primary = false;
};

// The monitors in reading order, each with the picture it shows (pictures[i] on the i-th,
// repeated where there are fewer); nothing unless there are several of both, since one picture
// on every monitor needs no choice.
std::vector<MonitorPicture> MonitorPictures(const std::vector<Monitor>& monitors,
                                            const std::vector<std::string>& pictures);

class TFormInfo final : public QDialog {
 public:
  TFormInfo(MessageBox& box, PictureFacts library, QWidget* parent = nullptr);
  ~TFormInfo() override;

  // The tray icon's double click on the main form: fills the dialog for CurrentPicture and shows
  // it modally; returns when it is closed. A picture that cannot be read gives an error message
  // naming the file instead of the dialog. Where each monitor shows its own picture, a list of
  // the monitors chooses whose picture is shown, the primary one's first.
  void TrayIcon1DblClick(const std::string& CurrentPicture,
                         std::vector<MonitorPicture> monitors = {});
  // The filling alone; false (with the error reported) when the dialog is not to be shown.
  bool Fill(const std::string& CurrentPicture);

  void FormShow();
  void ButtonOKClick();

  // Outer heights (title bar and border included) without and with the Exif text box.
  static constexpr int kHeightWithoutExif = 186;
  static constexpr int kHeightWithExif = 364;

 protected:
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void FillSteps(const std::string& CurrentPicture);
  void ComboMonitorChange();
  void SetHeight(int outerHeight);
  void ApplyHeight();
  void PlaceControls();
  // Takes the frame's height once the window manager has framed the window.
  void FollowFrame();

  std::unique_ptr<Ui::TFormInfo> ui_;
  MessageBox& box_;
  PictureFacts library_;
  std::vector<MonitorPicture> monitors_;
  int outerHeight_ = kHeightWithExif;
  int frameHeight_ = 0;  // title bar and border, as the window manager drew them last
  bool lookForFrame_ = false;
};

}  // namespace tapestra
