// URL-scheme handlers from the registry: HKEY_CLASSES_ROOT\SCHEME\shell\open\command holds
// the open command as its default value; the class key alone registers the scheme.
#include <windows.h>

#include <vector>

#include "internal/base/utf.h"
#include "internal/run/run.h"
#include "internal/run/run_internal.h"

namespace quorvex::run {
namespace {

// An open registry key, closed on every path.
class UniqueKey {
 public:
  UniqueKey() = default;
  ~UniqueKey() {
    if (key_ != nullptr) RegCloseKey(key_);
  }
  UniqueKey(const UniqueKey&) = delete;
  UniqueKey& operator=(const UniqueKey&) = delete;
  HKEY* out() { return &key_; }
  HKEY get() const { return key_; }

 private:
  HKEY key_ = nullptr;
};

bool openClassKey(const std::string& sub, UniqueKey* key) {
  const std::wstring wsub = Widen(sub);
  return RegOpenKeyExW(HKEY_CLASSES_ROOT, wsub.c_str(), 0, KEY_QUERY_VALUE, key->out()) ==
         ERROR_SUCCESS;
}

// The key's default value when it is a string (variables left unexpanded); false when it is
// missing or of another type.
bool defaultString(HKEY key, std::wstring* value) {
  std::vector<BYTE> buf(256);
  for (;;) {
    DWORD type = 0;
    DWORD size = static_cast<DWORD>(buf.size());
    const LSTATUS rc = RegQueryValueExW(key, nullptr, nullptr, &type, buf.data(), &size);
    if (rc == ERROR_MORE_DATA) {
      buf.resize(size + sizeof(wchar_t));
      continue;
    }
    if (rc != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return false;
    value->assign(reinterpret_cast<const wchar_t*>(buf.data()), size / sizeof(wchar_t));
    // Stored strings usually, but not always, end in a NUL.
    while (!value->empty() && value->back() == L'\0') value->pop_back();
    return true;
  }
}

}  // namespace

Handler ProtocolCommand(std::string_view scheme) {
  UniqueKey key;
  if (!openClassKey(std::string(scheme) + "\\shell\\open\\command", &key)) return {};
  std::wstring value;
  if (!defaultString(key.get(), &value)) return {};
  if (value.find_first_not_of(L" \t\r\n\v\f") == std::wstring::npos) return {};
  return {Narrow(value), true};
}

bool schemeRegistered(std::string_view scheme) {
  if (ProtocolCommand(scheme).ok) return true;
  UniqueKey key;
  return openClassKey(std::string(scheme), &key);
}

}  // namespace quorvex::run
