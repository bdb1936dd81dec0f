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
  list_ = std::move(list);
}

void TTaskbarProgress::Begin() {
  if (!list_) ButtonCreated();
  if (!list_) return;
  list_->SetProgressState(window_, TBPF_NORMAL);
  list_->SetProgressValue(window_, 0, 1000);
}

void TTaskbarProgress::Progress(int permille) const {
  if (list_) list_->SetProgressValue(window_, static_cast<ULONGLONG>(permille), 1000);
}

void TTaskbarProgress::Failed() const {
  if (list_) list_->SetProgressState(window_, TBPF_ERROR);
}

void TTaskbarProgress::Clear() const {
  if (list_) list_->SetProgressState(window_, TBPF_NOPROGRESS);
}
