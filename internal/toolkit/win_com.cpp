#include "internal/toolkit/win_com.h"

#include <wincodec.h>

#include <cstdio>

#include "internal/base/utf.h"

namespace quorvex::toolkit::win {

namespace {

// A plain flag, not a thread_local object whose destructor calls CoUninitialize: in this
// build such a destructor runs after the thread's thread_local storage has been freed (the
// emulated TLS frees it first), and so read and wrote freed memory as the thread ended. A
// thread that ends without CoUninitialize leaves the multithreaded apartment counted once
// more; that apartment lives as long as the process anyway.
thread_local bool comTried = false;

}  // namespace

void EnsureCom() {
  if (comTried) return;
  comTried = true;
  CoInitializeEx(nullptr, COINIT_MULTITHREADED);
}

Error HrError(std::string_view context, HRESULT hr) {
  wchar_t* msg = nullptr;
  // The system allocates the buffer and stores its address in msg, hence the cast and the
  // LocalFree below.
  DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(hr), 0, reinterpret_cast<wchar_t*>(&msg), 0, nullptr);
  std::string text;
  if (n > 0 && msg) {
    text = Narrow(std::wstring_view(msg, n));
    // System messages usually end in a full stop and a line break, which would otherwise sit
    // before the bracketed code.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' ||
                             text.back() == '.')) {
      text.pop_back();
    }
  }
  if (msg) LocalFree(msg);
  char code[16];
  std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(hr));
  std::string out(context);
  out += ": ";
  out += text.empty() ? std::string("error ") + code : text + " (" + code + ")";
  return Error(out);
}

HRESULT SystemProcAddress(const wchar_t* dll, const char* name, FARPROC* out) {
  *out = nullptr;
  HMODULE module = LoadLibraryExW(dll, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (!module) return HRESULT_FROM_WIN32(GetLastError());
  *out = GetProcAddress(module, name);
  return *out ? S_OK : HRESULT_FROM_WIN32(GetLastError());
}

HRESULT CreateWicFactory(REFIID iid, void** out) {
  *out = nullptr;
  using GetClassObjectFn = HRESULT(WINAPI*)(REFCLSID, REFIID, void**);
  GetClassObjectFn get_class_object = nullptr;
  HRESULT hr = SystemProc(L"windowscodecs.dll", "DllGetClassObject", &get_class_object);
  ComPtr<IClassFactory> factory;
  if (SUCCEEDED(hr)) {
    hr = get_class_object(CLSID_WICImagingFactory, IID_PPV_ARGS(&factory));
  }
  if (SUCCEEDED(hr)) hr = factory->CreateInstance(nullptr, iid, out);
  return hr;
}

}  // namespace quorvex::toolkit::win
