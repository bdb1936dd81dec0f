#pragma once
// Owns one operating-system handle; the traits say what "no handle" is and how one is closed,
// so every kind of handle is released on every path out of the scope that opened it.
#include <windows.h>

#include <utility>

template <typename Traits>
class THandle {
public:
  using Type = typename Traits::Type;

  THandle() = default;
  explicit THandle(Type AHandle) : FHandle(AHandle) {}
  ~THandle() { Reset(); }

  THandle(THandle&& AOther) noexcept : FHandle(AOther.Release()) {}
  THandle& operator=(THandle&& other) noexcept {
    if (this != &other) Reset(other.Release());
    return *this;
  }
  THandle(const THandle&) = delete;
  THandle& operator=(const THandle&) = delete;

  Type Get() const { return FHandle; }
  bool Valid() const { return FHandle != Traits::Empty(); }
  explicit operator bool() const { return Valid(); }

  Type Release() { return std::exchange(FHandle, Traits::Empty()); }
  void Reset(Type handle = Traits::Empty()) {
    if (Valid()) Traits::Close(FHandle);
    FHandle = handle;
  }
  // For functions that hand out a handle through a pointer: the old one is closed first.
  Type* Put() {
    Reset();
    return &FHandle;
  }

private:
  Type FHandle = Traits::Empty();
};

// Files, and the ToolHelp snapshot, which also reports failure as INVALID_HANDLE_VALUE.
struct TFileHandleTraits {
  using Type = HANDLE;
  static Type Empty() { return INVALID_HANDLE_VALUE; }
  static void Close(Type h) { ::CloseHandle(h); }
};

struct TFindHandleTraits {
  using Type = HANDLE;
  static Type Empty() { return INVALID_HANDLE_VALUE; }
  static void Close(Type h) { ::FindClose(h); }
};

// Processes and threads, which report failure as nullptr.
struct TKernelHandleTraits {
  using Type = HANDLE;
  static Type Empty() { return nullptr; }
  static void Close(Type h) { ::CloseHandle(h); }
};

struct TWindowHandleTraits {
  using Type = HWND;
  static Type Empty() { return nullptr; }
  static void Close(Type h) { ::DestroyWindow(h); }
};

// Fonts, brushes and the other GDI objects that DeleteObject frees.
struct TGdiHandleTraits {
  using Type = HGDIOBJ;
  static Type Empty() { return nullptr; }
  static void Close(Type h) { ::DeleteObject(h); }
};

// Memory that a system call allocated with LocalAlloc for its caller (FormatMessage,
// CommandLineToArgvW).
template <typename T>
struct TLocalMemoryTraits {
  using Type = T;
  static Type Empty() { return nullptr; }
  static void Close(Type h) { ::LocalFree(reinterpret_cast<HLOCAL>(h)); }
};

using TFileHandle = THandle<TFileHandleTraits>;
using TFindHandle = THandle<TFindHandleTraits>;
using TKernelHandle = THandle<TKernelHandleTraits>;
using TWindowHandle = THandle<TWindowHandleTraits>;
using TGdiHandle = THandle<TGdiHandleTraits>;
template <typename T>
using TLocalMemory = THandle<TLocalMemoryTraits<T>>;

// A window's device context with one GDI object selected into it, for measuring text in that
// object's font: when it goes, the previous object is selected again and then the context
// released, the two steps that must be undone together.
class TWindowDc {
public:
  TWindowDc(HWND AWindow, HGDIOBJ ASelected)
      : FWindow(AWindow), FDc(::GetDC(AWindow)), FPrevious(::SelectObject(FDc, ASelected)) {}
  ~TWindowDc() {
    ::SelectObject(FDc, FPrevious);
    ::ReleaseDC(FWindow, FDc);
  }
  TWindowDc(const TWindowDc&) = delete;
  TWindowDc& operator=(const TWindowDc&) = delete;

  HDC Get() const { return FDc; }

private:
  HWND FWindow;
  HDC FDc;
  HGDIOBJ FPrevious;
};
