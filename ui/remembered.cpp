#include "ui/remembered.h"

#include "catalogue/catalogue.h"

namespace px::ui {

int RememberedIndex(const Remembered& remembered) {
  const DictFunction* row = FindFunctionByNumber(remembered.function);
  return row != nullptr ? IndexOf(*row) : 0;
}

std::string FolderOf(std::string_view path) {
  const size_t slash = path.find_last_of("/\\");
  if (slash == std::string_view::npos) return {};
  // The root keeps its separator: "/" and "C:\\" are folders, "" and "C:" are not.
  const bool root = slash == 0 || (slash == 2 && path[1] == ':');
  return std::string(path.substr(0, root ? slash + 1 : slash));
}

}  // namespace px::ui
