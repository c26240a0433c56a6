#include "ui/cues.h"

#include "catalogue/catalogue.h"
#include "runner/job.h"

namespace px::ui {

std::string_view Dict01Cue(const DictFunction& row) {
  // A function that reads something other than a dictionary says what in
  // its Open dialog's filter; that label is the best cue there is.
  if (!row.dict01Filter.label.empty()) return row.dict01Filter.label;
  return "字典01文件";
}

std::string_view Dict02Cue(const DictFunction& row) {
  if (!(row.inputsShown & kDict02Edit)) return {};
  // A row names what its dictionary or parameter is; a plain dictionary 02
  // needs no word of its own.
  if (!row.dict02Cue.empty()) return row.dict02Cue;
  switch (row.job->spec.dict02) {
    case Dict02Role::Dictionary:
      return "字典02文件";
    case Dict02Role::OptionalDictionary:
      return "字典02文件（可不填）";
    case Dict02Role::None:
    case Dict02Role::Parameter:
      break;
  }
  return {};
}

}  // namespace px::ui
