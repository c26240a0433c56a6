#pragma once
// The table of the functions: the 28 of the combo box's first release, the
// round trip's 41 to 43, the game check 44, and the merge back, split and
// join 46 to 48 after them. It fills the combo box, `pxdict list` and
// `pxdict help`, and names the function that Execute runs.

#include <cstdint>
#include <span>
#include <string_view>

#include "runner/port.h"

namespace px {

struct JobContext;
struct FunctionJob;

// One row; its place in the table is its place in the combo box.
struct DictFunction {
  std::string_view number;  // "00" .. "25", "40", "50", "41" .. "48"
  std::string_view title;   // combo box line (UTF-8)
  std::string_view help;    // log box text on selection (UTF-8, CR LF)
  InputSet inputsShown;     // of kDict01Edit, kDict01Browse, kDict02Edit, kDict02Browse
  // What a run does: the frame's data and the function's rule.
  const FunctionJob* job;
  // The grey cue of edit 1003 while it is empty: what the function takes
  // there. Empty for a function that hides the edit, and for a plain
  // dictionary 02, which its Dict02Role names (ui::Dict02Cue).
  std::string_view dict02Cue = {};
  // The Open dialog's filter of button 1001; empty for the dictionary
  // filter. Only functions that read something else set it.
  FileFilter dict01Filter = {};
};

std::span<const DictFunction> FunctionCatalogue();
// The row with this function number ("00", "40"), or nullptr.
const DictFunction* FindFunctionByNumber(std::string_view number);
// The row's place in the combo box.
int IndexOf(const DictFunction& row);
// One whole run of the row's function on the calling thread.
void RunFunction(const DictFunction& row, JobContext& context);

}  // namespace px
