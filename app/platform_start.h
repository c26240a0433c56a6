#pragma once
// While the application object is made, Qt starts its platform (the
// display). Without one it prints several lines and aborts; the guard turns
// that into one clear line and an exit status of 1, and passes on whatever
// Qt said while starting when it did start.

#include <QtGlobal>

namespace px::ui {

inline constexpr const char* kNoDisplayLine =
    "PX_StringDict_Tools：无法打开显示，对话框需要桌面会话（在没有桌面的终端里请用 pxdict）。\n";

class PlatformStartGuard {
 public:
  PlatformStartGuard();
  // The application object exists: Qt's messages go their usual way again.
  ~PlatformStartGuard();
  PlatformStartGuard(const PlatformStartGuard&) = delete;
  PlatformStartGuard& operator=(const PlatformStartGuard&) = delete;

 private:
  QtMessageHandler before_;
};

}  // namespace px::ui
