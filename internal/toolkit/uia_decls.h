// What the MSAA and UI Automation code needs and mingw-w64's headers lack or spell in a way
// C++ cannot compile (uiautomationcoreapi.h names a parameter `new`): the pattern provider
// interfaces, control-type and event ids, the API's constants, and the interface ids, written
// out from their documented values. The IIDs are ours rather than liboleacc.a's: depending on
// link order that library can resolve IID_IAccessible to an import thunk, and every client's
// QueryInterface then fails.
#pragma once

#include <ole2.h>
#include <oleacc.h>
#include <uiautomationclient.h>
#include <uiautomationcore.h>
#include <windows.h>

namespace quorvex::toolkit::win {

// Constants and abstract interfaces that fix the binary contract between this process and
// accessibility clients. A provider's QueryInterface matches the requested id against these IIDs
// and hands back a pointer whose vtable follows the matching Decl struct below; the control-type,
// event and error numbers then travel through those calls and through UI Automation's own
// functions. Nothing here holds state. Values, method order and signatures must stay exactly as
// they are, because clients rely on them without the compiler being able to check a mismatch.
inline constexpr IID kIidUnknown = {
    0x00000000, 0x0000, 0x0000, {0xc0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr IID kIidDispatch = {
    0x00020400, 0x0000, 0x0000, {0xc0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr IID kIidEnumVariant = {
    0x00020404, 0x0000, 0x0000, {0xc0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr IID kIidAccessible = {
    0x618736e0, 0x3c3d, 0x11cf, {0x81, 0x0c, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};
inline constexpr IID kIidRawElementProviderSimple = {
    0xd6dd68d1, 0x86fd, 0x4332, {0x86, 0x66, 0x9a, 0xbe, 0xde, 0xa2, 0xd2, 0x4c}};
inline constexpr IID kIidRawElementProviderFragment = {
    0xf7063da8, 0x8359, 0x439c, {0x92, 0x97, 0xbb, 0xc5, 0x29, 0x9a, 0x7d, 0x87}};
inline constexpr IID kIidRawElementProviderFragmentRoot = {
    0x620ce2a5, 0xab8f, 0x40a9, {0x86, 0xcb, 0xde, 0x3c, 0x75, 0x59, 0x9b, 0x58}};
// The ids from here to the scroll item one pair with the Decl structs below. The structs carry no
// uuid of their own, so nothing but the QueryInterface code ties an id to its struct; a wrong
// pairing compiles and calls the wrong slots.
inline constexpr IID kIidInvokeProvider = {
    0x54fcb24b, 0xe18e, 0x47a2, {0xb4, 0xd3, 0xec, 0xcb, 0xe7, 0x75, 0x99, 0xa2}};
inline constexpr IID kIidToggleProvider = {
    0x56d00bd0, 0xc4f4, 0x433c, {0xa8, 0x36, 0x1a, 0x52, 0xa5, 0x7e, 0x08, 0x92}};
inline constexpr IID kIidRangeValueProvider = {
    0x36dc7aef, 0x33e6, 0x4691, {0xaf, 0xe1, 0x2b, 0xe7, 0x27, 0x4b, 0x3d, 0x33}};
inline constexpr IID kIidScrollProvider = {
    0xb38b8077, 0x1fc3, 0x42a5, {0x8c, 0xae, 0xd4, 0x0c, 0x22, 0x15, 0x05, 0x5a}};
inline constexpr IID kIidScrollItemProvider = {
    0x2360c714, 0x4bf1, 0x4b26, {0xba, 0x65, 0x9b, 0x21, 0x31, 0x61, 0x27, 0xeb}};

// Arrives in the lParam of WM_GETOBJECT. It is negative, so compare at 32 bits: -25 is 0xFFFFFFE7,
// which a zero-extended 64-bit lParam would not equal.
inline constexpr LONG kUiaRootObjectId = -25;
// Goes first in a fragment's runtime id array; UI Automation replaces it with the host window's
// own prefix, so the numbers after it need to be unique only within the window.
inline constexpr int kUiaAppendRuntimeId = 3;
// The literal does not fit a signed 32-bit HRESULT, hence the cast; the result is negative, which
// is what FAILED() tests.
inline constexpr HRESULT kUiaElementNotAvailable = static_cast<HRESULT>(0x80040201);
inline constexpr HRESULT kUiaElementNotEnabled = static_cast<HRESULT>(0x80040200);
inline constexpr HRESULT kUiaInvalidOperation = static_cast<HRESULT>(0x80131509);
// A sentinel, not a percentage: passed to SetScrollPercent it leaves that axis where it is, and a
// percent getter returns it for an axis that cannot scroll.
inline constexpr double kUiaScrollPatternNoScroll = -1;

// LONG matches the VT_I4 variant in which a provider returns its control type.
inline constexpr LONG kUiaButtonControlTypeId = 50000;
inline constexpr LONG kUiaCheckBoxControlTypeId = 50002;
inline constexpr LONG kUiaHyperlinkControlTypeId = 50005;
inline constexpr LONG kUiaListItemControlTypeId = 50007;
inline constexpr LONG kUiaListControlTypeId = 50008;
inline constexpr LONG kUiaProgressBarControlTypeId = 50012;
inline constexpr LONG kUiaTextControlTypeId = 50020;
inline constexpr LONG kUiaGroupControlTypeId = 50026;
inline constexpr LONG kUiaWindowControlTypeId = 50032;
inline constexpr LONG kUiaPaneControlTypeId = 50033;

inline constexpr LONG kUiaAutomationFocusChangedEventId = 20005;
inline constexpr LONG kUiaLayoutInvalidatedEventId = 20008;
inline constexpr LONG kUiaSystemAlertEventId = 20023;
inline constexpr LONG kUiaLiveRegionChangedEventId = 20024;
// A live region's politeness (UIA_LiveSettingPropertyId) and a notification's kind and
// processing (UiaRaiseNotificationEvent, Windows 10 1709 and later).
inline constexpr LONG kUiaLiveSettingPropertyId = 30135;
inline constexpr LONG kUiaLivePolite = 1;
inline constexpr LONG kUiaLiveAssertive = 2;
inline constexpr int kUiaNotificationKindOther = 4;
inline constexpr int kUiaNotificationImportantAll = 0;
inline constexpr int kUiaNotificationMostRecent = 3;

// Large comes before small in both directions, so the values are not symmetric around
// kScrollNoAmount: subtracting 2 gives 1 for a large increment but 2 for a small one. Switch on
// the names instead of doing arithmetic.
enum UiaScrollAmount {
  kScrollLargeDecrement = 0,
  kScrollSmallDecrement = 1,
  kScrollNoAmount = 2,
  kScrollLargeIncrement = 3,
  kScrollSmallIncrement = 4,
};

enum UiaToggleState { kToggleStateOff = 0, kToggleStateOn = 1, kToggleStateIndeterminate = 2 };

// Invoke takes the vtable slot right after IUnknown's three. The base is not virtual, so an object
// implementing several of these structs has several IUnknown subobjects and must answer
// kIidUnknown with the same one each time to keep its COM identity.
struct IInvokeProviderDecl : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Invoke() = 0;
};

struct IToggleProviderDecl : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Toggle() = 0;
  // Carries a UiaToggleState through a plain int, which has the width the client expects.
  virtual HRESULT STDMETHODCALLTYPE get_ToggleState(int* state) = 0;
};

// Declaration order is the vtable order: get_Maximum comes before get_Minimum, and swapping them
// would silently exchange the two values for clients.
struct IRangeValueProviderDecl : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE SetValue(double v) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Value(double* v) = 0;
  // BOOL is four bytes; a C++ bool here would leave part of the client's variable unwritten.
  virtual HRESULT STDMETHODCALLTYPE get_IsReadOnly(BOOL* v) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Maximum(double* v) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Minimum(double* v) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_LargeChange(double* v) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_SmallChange(double* v) = 0;
};

struct IScrollProviderDecl : IUnknown {
  // Both arguments are UiaScrollAmount values; kScrollNoAmount leaves an axis alone.
  virtual HRESULT STDMETHODCALLTYPE Scroll(int horizontal, int vertical) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetScrollPercent(double horizontal, double vertical) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_HorizontalScrollPercent(double* v) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_VerticalScrollPercent(double* v) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_HorizontalViewSize(double* v) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_VerticalViewSize(double* v) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_HorizontallyScrollable(BOOL* v) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_VerticallyScrollable(BOOL* v) = 0;
};

struct IScrollItemProviderDecl : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE ScrollIntoView() = 0;
};

}  // namespace quorvex::toolkit::win
