#include "ui/cues.h"

#include "catalogue/catalogue.h"

namespace px::ui {

std::string_view Dict01Cue(const DictFunction& row) {
  // A function that reads something other than a dictionary says what in
  // its Open dialog's filter; that label is the best cue there is.
  if (!row.dict01Filter.label.empty()) return row.dict01Filter.label;
  return "字典01文件";
}

std::string_view Dict02Cue(const DictFunction& row) {
  if (!(row.inputsShown & kDict02Edit)) return {};
  return row.dict02Cue;
}

}  // namespace px::ui
