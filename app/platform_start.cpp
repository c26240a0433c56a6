#include "app/platform_start.h"

#include <QString>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

namespace px::ui {
namespace {

// What Qt said while starting, kept until it is known whether it started.
std::vector<std::pair<QtMsgType, QString>>& Held() {
  static std::vector<std::pair<QtMsgType, QString>> held;
  return held;
}

void WhileStarting(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type != QtFatalMsg) {
    Held().emplace_back(type, message);
    return;
  }
  // A fatal message while starting is the platform that could not start;
  // what came before it is the platform's own account of why.
  std::fputs(kNoDisplayLine, stderr);
  std::fflush(stderr);
  std::_Exit(1);
}

}  // namespace

PlatformStartGuard::PlatformStartGuard() : before_(qInstallMessageHandler(&WhileStarting)) {}

PlatformStartGuard::~PlatformStartGuard() {
  qInstallMessageHandler(before_);
  for (const auto& [type, message] : Held()) qt_message_output(type, QMessageLogContext(), message);
  Held().clear();
}

}  // namespace px::ui
