#pragma once
// The file name the save dialog offers for a function's output.

#include <string>
#include <string_view>

namespace px {
struct DictFunction;
}  // namespace px

namespace px::ui {

// Dictionary 01's file name with its extension replaced by the function's
// number and the output's extension: "D:\\game\\items.txt" and 04 give
// "items.04.txt", 40 "items.40.xls", 50 "items.50.dat", and a function that
// writes a UTF-8 dictionary (41, 43) "items.41.utf8.txt". Empty when edit
// 1000 names no file. Paths may use '/' or '\\'.
std::string SuggestedOutputName(std::string_view dict01Path, const DictFunction& row);

}  // namespace px::ui
