#pragma once
// COM on the window's thread: the taskbar button's progress and the folder dialog are COM
// objects. Only in the Windows tree.
#include <objbase.h>

#include <utility>

// COM for the calling thread while it lives (single-threaded apartment, as windows need);
// when it cannot be had, the objects that need it are simply not made.
class TComApartment {
public:
  TComApartment() : FOk(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
  ~TComApartment() {
    if (FOk) ::CoUninitialize();
  }
  TComApartment(const TComApartment&) = delete;
  TComApartment& operator=(const TComApartment&) = delete;

private:
  bool FOk;
};

// Owns one reference to a COM object.
template <typename T>
class TComPtr {
public:
  TComPtr() = default;
  ~TComPtr() { Reset(); }
  TComPtr(TComPtr&& AOther) noexcept : FPointer(std::exchange(AOther.FPointer, nullptr)) {}
  TComPtr& operator=(TComPtr&& other) noexcept {
    if (this != &other) {
      Reset();
      FPointer = std::exchange(other.FPointer, nullptr);
    }
    return *this;
  }
  TComPtr(const TComPtr&) = delete;
  TComPtr& operator=(const TComPtr&) = delete;

  T* Get() const { return FPointer; }
  T* operator->() const { return FPointer; }
  explicit operator bool() const { return FPointer != nullptr; }
  void Reset() {
    if (FPointer) FPointer->Release();
    FPointer = nullptr;
  }
  // For functions that hand out an object through a pointer: the old one is released first.
  T** Put() {
    Reset();
    return &FPointer;
  }
  void** PutVoid() { return reinterpret_cast<void**>(Put()); }

private:
  T* FPointer = nullptr;
};
