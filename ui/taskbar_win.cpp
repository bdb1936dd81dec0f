#include "ui/taskbar_win.h"

UINT TTaskbarProgress::ButtonCreatedMessage() {
  return ::RegisterWindowMessageW(L"TaskbarButtonCreated");
}

void TTaskbarProgress::ButtonCreated() {
  TComPtr<ITaskbarList3> list;
  if (FAILED(::CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskbarList3,
                                list.PutVoid())))
    return;
  if (FAILED(list->HrInit())) return;
  FList = std::move(list);
}

void TTaskbarProgress::Begin() {
  if (!FList) ButtonCreated();
  if (!FList) return;
  FList->SetProgressState(FWindow, TBPF_NORMAL);
  FList->SetProgressValue(FWindow, 0, 1000);
}

void TTaskbarProgress::Progress(int permille) const {
  if (FList) FList->SetProgressValue(FWindow, static_cast<ULONGLONG>(permille), 1000);
}

void TTaskbarProgress::Failed() const {
  if (FList) FList->SetProgressState(FWindow, TBPF_ERROR);
}

void TTaskbarProgress::Clear() const {
  if (FList) FList->SetProgressState(FWindow, TBPF_NOPROGRESS);
}
