#include "win32/remembered_settings.h"

#include <windows.h>

#include <charconv>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>

#include "win32/wide_text.h"

namespace px::win32 {
namespace {

// LoadRemembered passes over this line because it holds no '='.
constexpr const char* kSection = "[PX_StringDict_Tools]";

std::wstring AppDataFolder() {
  // This size counts the terminator, while the second call's result does not: a value of 20
  // characters gives 21 here and is resized to 20.
  const DWORD size = GetEnvironmentVariableW(L"APPDATA", nullptr, 0);
  if (size == 0) return {};
  std::wstring folder(size, L'\0');
  folder.resize(GetEnvironmentVariableW(L"APPDATA", folder.data(), size));
  return folder;
}

std::wstring SettingsFolder() {
  const std::wstring appData = AppDataFolder();
  if (appData.empty()) return {};
  return appData + L"\\" + Wide(px::ui::kSettingsOrganization);
}

// from_chars leaves the value at 0 when the text does not start with a number or the number
// overflows; "640px" gives 640.
int ToInt(std::string_view text) {
  int value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

}  // namespace

std::wstring RememberedFile() {
  const std::wstring folder = SettingsFolder();
  if (folder.empty()) return {};
  return folder + L"\\" + Wide(px::ui::kSettingsApplication) + L".ini";
}

px::ui::Remembered LoadRemembered() {
  namespace key = px::ui::remembered_key;
  px::ui::Remembered remembered;
  const std::wstring path = RememberedFile();
  if (path.empty()) return remembered;
  std::ifstream file(std::filesystem::path(path), std::ios::binary);
  std::string line;
  while (std::getline(file, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    const std::string_view name = std::string_view(line).substr(0, equals);
    const std::string value = line.substr(equals + 1);
    if (name == key::kFunction) remembered.function = value;
    if (name == key::kDict01) remembered.dict01 = value;
    if (name == key::kDict02) remembered.dict02 = value;
    if (name == key::kOpenFolder) remembered.openFolder = value;
    if (name == key::kSaveFolder) remembered.saveFolder = value;
    if (name == key::kSaveFolderDict01) remembered.saveFolderDict01 = value;
    if (name == key::kWidth) remembered.width = ToInt(value);
    if (name == key::kHeight) remembered.height = ToInt(value);
  }
  return remembered;
}

bool SaveRemembered(const px::ui::Remembered& remembered) {
  namespace key = px::ui::remembered_key;
  const std::wstring path = RememberedFile();
  if (path.empty()) return false;
  CreateDirectoryW(SettingsFolder().c_str(), nullptr);
  std::ostringstream text;
  text << kSection << "\r\n";
  text << key::kFunction << '=' << remembered.function << "\r\n";
  text << key::kDict01 << '=' << remembered.dict01 << "\r\n";
  text << key::kDict02 << '=' << remembered.dict02 << "\r\n";
  text << key::kOpenFolder << '=' << remembered.openFolder << "\r\n";
  text << key::kSaveFolder << '=' << remembered.saveFolder << "\r\n";
  text << key::kSaveFolderDict01 << '=' << remembered.saveFolderDict01 << "\r\n";
  text << key::kWidth << '=' << remembered.width << "\r\n";
  text << key::kHeight << '=' << remembered.height << "\r\n";

  const std::wstring temporary = path + L".new";
  {
    std::ofstream file(std::filesystem::path(temporary), std::ios::binary | std::ios::trunc);
    file << text.str();
    file.flush();
    if (!file) {
      file.close();
      DeleteFileW(temporary.c_str());
      return false;
    }
  }
  if (!MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    DeleteFileW(temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace px::win32
