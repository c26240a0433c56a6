#pragma once
// What the dialog keeps between sessions, and the names it is kept under.
// Each front end stores it its own way (QSettings, the registry).

#include <string>
#include <string_view>

namespace px {
struct DictFunction;
}  // namespace px

namespace px::ui {

struct Remembered {
  std::string function;          // the catalogue number of the last function, "04"
  std::string dict01;            // edit 1000's text (UTF-8)
  std::string dict02;            // edit 1003's text (UTF-8)
  std::string openFolder;        // the folder of the last Open dialog
  std::string saveFolder;        // the folder of the last Save As dialog
  std::string saveFolderDict01;  // the dictionary 01 whose output went there
  int width = 0;                 // the client area in pixels; 0: the least size
  int height = 0;
};

// Where the settings live: the framework's key that the dialog has always
// registered, and the program's name under it.
inline constexpr const char* kSettingsOrganization = "应用程序向导生成的本地应用程序";
inline constexpr const char* kSettingsApplication = "PX_StringDict_Tools";

// The names of the values, one per field.
namespace remembered_key {
inline constexpr const char* kFunction = "function";
inline constexpr const char* kDict01 = "dict01";
inline constexpr const char* kDict02 = "dict02";
inline constexpr const char* kOpenFolder = "openFolder";
inline constexpr const char* kSaveFolder = "saveFolder";
inline constexpr const char* kSaveFolderDict01 = "saveFolderDict01";
inline constexpr const char* kWidth = "width";
inline constexpr const char* kHeight = "height";
}  // namespace remembered_key

// The combo box index to select at start: the remembered function's, or
// function 00's when none (or one this version lacks) is remembered.
int RememberedIndex(const Remembered& remembered);

// The folder part of a path ("D:\\game\\items.txt" -> "D:\\game"); empty
// when there is none.
std::string FolderOf(std::string_view path);

}  // namespace px::ui
