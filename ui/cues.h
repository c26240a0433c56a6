#pragma once
// The grey cue an empty edit shows: what goes there for the chosen function.

#include <string_view>

namespace px {
struct DictFunction;
}  // namespace px

namespace px::ui {

// Edit 1000: dictionary 01, or the file type the function reads instead.
std::string_view Dict01Cue(const DictFunction& row);
// Edit 1003: dictionary 02 or the parameter, as the catalogue row names it;
// empty for a function that hides the edit.
std::string_view Dict02Cue(const DictFunction& row);

}  // namespace px::ui
