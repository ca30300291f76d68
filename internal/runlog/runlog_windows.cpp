#include <windows.h>

#include <algorithm>

#include "internal/base/utf.h"
#include "internal/base/win32.h"
#include "internal/runlog/runlog_internal.h"

namespace quorvex::runlog {
namespace {

class WindowsFile : public LogFile {
 public:
  explicit WindowsFile(UniqueHandle h) : h_(std::move(h)) {}
  bool Write(std::string_view data) override {
    while (!data.empty()) {
      DWORD wrote = 0;
      const DWORD chunk = static_cast<DWORD>(std::min<size_t>(data.size(), 1u << 20));
      if (!WriteFile(h_.get(), data.data(), chunk, &wrote, nullptr) || wrote == 0) return false;
      data.remove_prefix(wrote);
    }
    return true;
  }

 private:
  UniqueHandle h_;
};

}  // namespace

std::string defaultDir() {
  wchar_t buf[MAX_PATH + 1];
  const DWORD n = GetTempPathW(MAX_PATH + 1, buf);
  if (n == 0 || n > MAX_PATH) return "";
  std::string dir = Narrow(std::wstring_view(buf, n));
  if (!dir.empty() && dir.back() != '\\') dir += '\\';
  return dir + "Quorvex Setup";
}

std::string platformName() {
  // RtlGetVersion tells the truth where GetVersionEx answers by the manifest.
  using RtlGetVersionFn = LONG(WINAPI*)(OSVERSIONINFOW*);
  using WineVersionFn = const char*(CDECL*)();
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  std::string name = "Windows";
  if (!ntdll) return name;
  OSVERSIONINFOW v{};
  v.dwOSVersionInfoSize = sizeof v;
  auto get = reinterpret_cast<RtlGetVersionFn>(
      reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlGetVersion")));
  if (get && get(&v) == 0) {
    name += " " + std::to_string(v.dwMajorVersion) + "." + std::to_string(v.dwMinorVersion) + "." +
            std::to_string(v.dwBuildNumber);
  }
  SYSTEM_INFO si{};
  GetNativeSystemInfo(&si);
  name += si.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_ARM64 ? " arm64" : " x64";
  // Support must know when a report comes from Wine rather than Windows.
  auto wine = reinterpret_cast<WineVersionFn>(
      reinterpret_cast<void*>(GetProcAddress(ntdll, "wine_get_version")));
  if (wine) name += std::string(" (Wine ") + wine() + ")";
  return name;
}

std::tm localTime(std::time_t t) {
  std::tm out{};
  localtime_s(&out, &t);
  return out;
}

Result<std::unique_ptr<LogFile>> LogFile::Open(const std::string& path, bool exclusive) {
  // Default security attributes: the handle is not inherited by the tools we start.
  HANDLE h = CreateFileW(Widen(path).c_str(), FILE_APPEND_DATA | SYNCHRONIZE,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         exclusive ? CREATE_NEW : OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return {nullptr, LastError("open " + path)};
  return {std::make_unique<WindowsFile>(UniqueHandle(h)), Error()};
}

}  // namespace quorvex::runlog
