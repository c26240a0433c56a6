#pragma once
// The main dialog's own texts (UTF-8), shared by its front ends; the
// functions' titles and help texts are the catalogue's.

#include <string>

namespace px::ui {

// The window title: "Pemberlux 字符串字典工具 %s" filled with "Ver." and the
// program's version.
std::string WindowTitle();

inline constexpr const char* kRunningOnCloseCaption = "提示";
inline constexpr const char* kRunningOnCloseText = "功能函数正在执行中，请等待执行结束后再关闭窗口！";
inline constexpr const char* kExecuteFailedCaption = "错误";

}  // namespace px::ui
