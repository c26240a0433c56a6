#include <cerrno>
#include <cstring>
#include <string>

#include "os/file.h"

namespace px::os {

std::string ErrorText(int error) {
  // The messages around these are Chinese; an English phrase inside them
  // ("Permission denied") is one that the user may not read.
  switch (error) {
    case ENOENT:
      return "文件或文件夹不存在";
    case EACCES:
    case EPERM:
      return "没有权限";
    case EROFS:
      return "文件系统是只读的";
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
      return "磁盘空间不足";
    case EISDIR:
      return "这是一个文件夹";
    case EBUSY:
#ifdef ETXTBSY
    case ETXTBSY:
#endif
      return "文件正被其他程序使用";
    case ENAMETOOLONG:
      return "文件名过长";
    case EMFILE:
    case ENFILE:
      // A split keeps every part open until the last is complete.
      return "同时打开的文件太多，超过了系统的限制";
    case kNotRegularFile:
      return "已经存在，但不是普通文件（例如设备或管道），不能替换";
    default:
      return std::strerror(error);
  }
}

}  // namespace px::os
