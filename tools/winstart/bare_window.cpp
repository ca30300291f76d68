// qx-bare-window: the least a Win32 + Direct2D program does to show a window of the
// wizard's size with one drawn frame. The start-up benchmark (winstart-bench) times it beside
// quorvex-setup.exe, so that the start-up cost of Windows (or Wine) itself, which both pay,
// can be told apart from the wizard's own.
#include <d2d1.h>
#include <windows.h>
#include <wrl/client.h>

namespace {

using Microsoft::WRL::ComPtr;

constexpr int kWidthDp = 760, kHeightDp = 700;

struct app {
  ComPtr<ID2D1Factory> factory;
  ComPtr<ID2D1HwndRenderTarget> target;
};

void paint(HWND hwnd, app& a) {
  if (!a.target) {
    RECT rc;
    GetClientRect(hwnd, &rc);
    const D2D1_SIZE_U size = D2D1::SizeU(rc.right - rc.left, rc.bottom - rc.top);
    if (FAILED(a.factory->CreateHwndRenderTarget(D2D1::RenderTargetProperties(),
                                                 D2D1::HwndRenderTargetProperties(hwnd, size),
                                                 &a.target)))
      return;
  }
  ComPtr<ID2D1SolidColorBrush> brush;
  a.target->BeginDraw();
  a.target->Clear(D2D1::ColorF(0xFFFFFF));
  if (SUCCEEDED(a.target->CreateSolidColorBrush(D2D1::ColorF(0x1B75D3), &brush)))
    a.target->FillRectangle(D2D1::RectF(32, 28, 74, 70), brush.Get());
  if (a.target->EndDraw() == HRESULT(D2DERR_RECREATE_TARGET)) a.target.Reset();
}

LRESULT CALLBACK windowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  auto* a = reinterpret_cast<app*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      BeginPaint(hwnd, &ps);
      if (a) paint(hwnd, *a);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(hwnd, msg, wp, lp);
  }
}

}  // namespace

int main() {
  app a;
  // From System32 only, as the wizard loads it (d2d1.dll is not a KnownDLL).
  HMODULE d2d1 = LoadLibraryExW(L"d2d1.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  using CreateFactoryFn =
      HRESULT(WINAPI*)(D2D1_FACTORY_TYPE, REFIID, const D2D1_FACTORY_OPTIONS*, void**);
  auto create = d2d1 ? reinterpret_cast<CreateFactoryFn>(
                           reinterpret_cast<void (*)()>(GetProcAddress(d2d1, "D2D1CreateFactory")))
                     : nullptr;
  if (!create || FAILED(create(D2D1_FACTORY_TYPE_SINGLE_THREADED, __uuidof(ID2D1Factory), nullptr,
                               reinterpret_cast<void**>(a.factory.GetAddressOf()))))
    return 1;
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = windowProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
  wc.lpszClassName = L"QuorvexBareWindow";
  if (!RegisterClassExW(&wc)) return 1;
  const UINT dpi = GetDpiForSystem();
  HWND hwnd = CreateWindowExW(0, wc.lpszClassName, L"Bare Window", WS_OVERLAPPEDWINDOW,
                              CW_USEDEFAULT, CW_USEDEFAULT, MulDiv(kWidthDp, dpi, 96),
                              MulDiv(kHeightDp, dpi, 96), nullptr, nullptr, wc.hInstance, nullptr);
  if (!hwnd) return 1;
  SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&a));
  ShowWindow(hwnd, SW_SHOW);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return 0;
}
