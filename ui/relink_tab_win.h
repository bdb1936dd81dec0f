#pragma once
// The relink tab: after a project folder was renamed or moved on this computer, its sessions
// are linked to the new folder, as `mappenzug-cli relink` does. The old folder (typed, chosen
// from the working folders that no longer exist, or by the folder dialog) and the new one, the
// plan as a list that follows every keystroke, the plan's refusal in the status line, and the
// relink job.
#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "storage/local/catalogue.h"
#include "storage/relink/relink.h"
#include "ui/control_id_win.h"
#include "ui/job_status_win.h"
#include "ui/report_list_win.h"
#include "ui/tab_win.h"

// The relink tab's controls (their numbering: ui/control_id_win.h).
inline constexpr TControlId kIdRelinkFromLabel{136};
inline constexpr TControlId kIdRelinkFrom{137};
inline constexpr TControlId kIdRelinkFromBrowse{138};
inline constexpr TControlId kIdRelinkToLabel{139};
inline constexpr TControlId kIdRelinkTo{140};
inline constexpr TControlId kIdRelinkToBrowse{141};
inline constexpr TControlId kIdRelinkList{142};
inline constexpr TControlId kIdRelinkStatus{143};
inline constexpr TControlId kIdRelinkProgress{144};
inline constexpr TControlId kIdRelinkStop{145};
inline constexpr TControlId kIdRelinkButton{146};
inline constexpr TControlId kIdRelinkListLabel{150};
inline constexpr TControlId kIdRelinkMeter{153};

// What the relink tab needs from outside.
struct TRelinkTabLinks {
  // Sessions were moved: the lists of the other tabs are read again. Raises TError.
  std::function<void()> SessionsMoved;
};

class TRelinkTab final : public TTab {
public:
  // Builds the controls on APage, a page window made for it; scans nothing yet.
  TRelinkTab(TFormHost& AHost, HWND APage, TRelinkTabLinks ALinks);

  HWND Page() const override { return FPage; }
  TLayoutNode& Root() override { return FRoot; }
  HWND DefaultButton() const override { return FRelinkButton; }
  bool OnNotify(NMHDR& header, LRESULT& result) override;
  void SetBusy(bool busy) override;
  void ApplyDpi(int dpi) override;
  // Scans the sessions: they may have moved since. Raises TError.
  void Shown() override { ReloadSessions(); }
  void Reread() override { ReloadSessions(); }
  bool OnStaticColor(HDC, HWND, LRESULT&) override { return false; }

private:
  void BuildFromBar();
  void BuildToBar();
  void BuildList();
  void BuildActions();
  // Scans the sessions, offers their missing working folders and plans anew; the typed texts
  // stay.
  void ReloadSessions();
  void FillOldFolders();
  // Plans from the two fields as they are: the rows, the status line (the count or the
  // refusal) and whether "Umhängen" may be pressed.
  void Replan();
  void ChooseFolder(HWND field, std::string_view title);
  void DoRelink();

  TFormHost& FHost;
  HWND FPage;
  TRelinkTabLinks FLinks;
  TLayoutNode FRoot;
  // The plan's sessions point into this list: it is scanned anew only when no job runs.
  TSessionList FSessions;
  std::optional<TRelinkPlan> FPlan;  // none while a field is empty or the plan is refused
  std::unique_ptr<TReportListView> FListView;
  HWND FFromLabel = nullptr;
  HWND FFrom = nullptr;
  HWND FToLabel = nullptr;
  HWND FTo = nullptr;
  HWND FList = nullptr;
  std::unique_ptr<TJobStatus> FStatus;
  HWND FRelinkButton = nullptr;
  TLayoutNode* FFromLabelNode = nullptr;
  TLayoutNode* FToLabelNode = nullptr;
  bool FBusy = false;
};
