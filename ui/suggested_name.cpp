#include "ui/suggested_name.h"

#include "catalogue/catalogue.h"
#include "runner/job.h"

namespace px::ui {
namespace {

std::string_view FileName(std::string_view path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// "items.txt" -> "items"; a leading dot starts a name, not an extension.
std::string_view Stem(std::string_view name) {
  const size_t dot = name.rfind('.');
  return dot == std::string_view::npos || dot == 0 ? name : name.substr(0, dot);
}

std::string OutputExtension(const DictFunction& row) {
  const SaveDialogSpec& dialog = row.job->spec.saveDialog;
  std::string_view extension = dialog.defaultExtension;  // "*.txt"
  if (extension.starts_with('*')) extension.remove_prefix(1);
  if (extension.empty() || extension == ".*") extension = ".txt";
  // A UTF-8 dictionary beside its GBK source should say which one it is.
  if (row.job->spec.output == OutputKind::DictionaryUtf8) return ".utf8.txt";
  return std::string(extension);
}

}  // namespace

std::string SuggestedOutputName(std::string_view dict01Path, const DictFunction& row) {
  const std::string_view stem = Stem(FileName(dict01Path));
  if (stem.empty()) return {};
  std::string name(stem);
  name += '.';
  name += row.number;
  name += OutputExtension(row);
  return name;
}

}  // namespace px::ui
