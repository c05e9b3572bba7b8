#include "platform/desktop/win/DesktopWallpaperCom.h"

#include <windows.h>
// mingw-w64's declaration of the interface and its class.
#include <shobjidl.h>

#include "platform/system/win/WideText.h"

namespace tapestra {

namespace {

// COM on this thread for as long as the object lives; a thread that has it already (Qt's
// user-interface thread) keeps its own.
class ComApartment {
 public:
  ComApartment() : result_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
  ~ComApartment() {
    if (SUCCEEDED(result_)) CoUninitialize();
  }
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;
  bool usable() const { return SUCCEEDED(result_) || result_ == RPC_E_CHANGED_MODE; }

 private:
  HRESULT result_;
};

class ComDesktopWallpaper final : public MonitorWallpaperApi {
 public:
  ComDesktopWallpaper() {
    if (!com_.usable()) return;
    void* object = nullptr;
    if (SUCCEEDED(CoCreateInstance(CLSID_DesktopWallpaper, nullptr, CLSCTX_ALL,
                                   IID_IDesktopWallpaper, &object))) {
      wallpaper_ = static_cast<IDesktopWallpaper*>(object);
    }
  }
  ~ComDesktopWallpaper() override {
    if (wallpaper_ != nullptr) wallpaper_->Release();
  }
  ComDesktopWallpaper(const ComDesktopWallpaper&) = delete;
  ComDesktopWallpaper& operator=(const ComDesktopWallpaper&) = delete;

  bool open() const { return wallpaper_ != nullptr; }

  std::optional<unsigned> monitorCount() override {
    UINT count = 0;
    if (FAILED(wallpaper_->GetMonitorDevicePathCount(&count))) return std::nullopt;
    return count;
  }

  std::optional<std::string> monitorPath(unsigned index) override {
    LPWSTR id = nullptr;
    if (FAILED(wallpaper_->GetMonitorDevicePathAt(index, &id)) || id == nullptr) {
      return std::nullopt;
    }
    std::string path = Narrow(id);
    CoTaskMemFree(id);
    return path;
  }

  // S_FALSE, not a failure, is the answer for a monitor that is not attached.
  std::optional<Rect> monitorRect(const std::string& path) override {
    RECT r{};
    if (wallpaper_->GetMonitorRECT(Widen(path).c_str(), &r) != S_OK) return std::nullopt;
    return Rect{r.left, r.top, r.right - r.left, r.bottom - r.top};
  }

  bool setWallpaper(const std::string& path, const std::string& file) override {
    return SUCCEEDED(wallpaper_->SetWallpaper(Widen(path).c_str(), Widen(file).c_str()));
  }

  bool setPosition(DesktopPosition position) override {
    return SUCCEEDED(wallpaper_->SetPosition(
        static_cast<DESKTOP_WALLPAPER_POSITION>(static_cast<int>(position))));
  }

 private:
  ComApartment com_;
  IDesktopWallpaper* wallpaper_ = nullptr;
};

}  // namespace

std::unique_ptr<MonitorWallpaperApi> OpenDesktopWallpaper() {
  auto api = std::make_unique<ComDesktopWallpaper>();
  if (!api->open()) return nullptr;
  return api;
}

}  // namespace tapestra
