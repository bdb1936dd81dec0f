#pragma once
// The window's own texts and the rules that shape them; portable, so they are tested in both
// trees.
#include <array>
#include <string>
#include <string_view>

#include "base/date_time.h"

inline constexpr std::string_view kAppTitle = "Mappenzug";
inline constexpr std::string_view kMainCaption =
    "Mappenzug – Claude-Sitzungen exportieren und importieren";
inline constexpr std::string_view kWindowNotCreatedText = "Das Fenster kann nicht angelegt werden.";
inline constexpr std::string_view kExportFailedPrefix = "Export fehlgeschlagen: ";
inline constexpr std::string_view kImportFailedPrefix = "Import fehlgeschlagen: ";
inline constexpr std::string_view kVerifyFailedPrefix = "Prüfung fehlgeschlagen: ";
inline constexpr std::string_view kRelinkFailedPrefix = "Umhängen fehlgeschlagen: ";
// The tab strip, in the order of the pages.
inline constexpr std::array<std::string_view, 3> kTabCaptions = {"Exportieren", "Importieren",
                                                                 "Umhängen"};
// Why an import or a relink waits while Claude runs; the window and the command line each add
// what the user can do.
inline constexpr std::string_view kClaudeRunningReason =
    "Claude läuft noch. Claude liest die Seitenleiste beim Start ein.";
// The window's question adds what its two buttons do; the job's own words end it.
inline const std::string kClaudeRunningAsk =
    std::string(kClaudeRunningReason) +
    " Bitte Claude jetzt beenden (im Infobereich: Rechtsklick → Beenden) und dann „Wiederholen“ "
    "wählen.\r\n\r\n„Ignorieren“ ";
inline const std::string kClaudeRunningQuestion = kClaudeRunningAsk + "importiert trotzdem.";
inline const std::string kClaudeRunningRelinkQuestion = kClaudeRunningAsk + "hängt trotzdem um.";
// The import tab before a package is open: the line beside "Export-Datei öffnen …" and the big
// grey hint below it.
inline constexpr std::string_view kOpenPackageHint =
    "Export-Datei (.zip) öffnen oder auf dieses Fenster ziehen. Auch Exporte der Mac-Fassung.";
inline constexpr std::string_view kDropHint = "Export-Datei hierher ziehen";

// Captions of the buttons, check boxes and labels. "&" marks the access key: underlined, and
// Alt with it (or the key alone where the focus takes no text) presses the button, ticks the
// box or focuses the field a label names. Each key is used once on its tab.
// The label before the search box.
inline constexpr std::string_view kSearchLabel = "&Suchen:";
inline constexpr std::string_view kShowArchivedCaption = "A&rchivierte zeigen";
inline constexpr std::string_view kReloadCaption = "&Neu einlesen";
inline constexpr std::string_view kTickAllCaption = "&Alle";
inline constexpr std::string_view kTickNoneCaption = "&Keine";
inline constexpr std::string_view kExpMemoryCaption = "&Projekt-Memory mitnehmen";
inline constexpr std::string_view kExpHistoryCaption = "&Dateiversionen (Zurückspulen)";
inline constexpr std::string_view kExportCaption = "&Exportieren …";
// The line above each session list: its key focuses the list, and screen readers name the list
// by it.
inline constexpr std::string_view kExportListLabel = "&Lokale Sitzungen:";
inline constexpr std::string_view kImportListLabel = "&Sitzungen in der Export-Datei:";
inline constexpr std::string_view kRelinkListLabel = "&Sitzungen, die umgehängt werden:";
inline constexpr std::string_view kOpenPackageCaption = "Export-Datei ö&ffnen …";
// The group box's key focuses the rule grid inside it.
inline constexpr std::string_view kRulesGroupCaption =
    " Pfade &umschreiben (die längste passende Regel gilt) ";
inline constexpr std::string_view kAddRuleCaption = "Regel &hinzufügen";
inline constexpr std::string_view kRemoveRuleCaption = "Regel &entfernen";
// The account bar's label: the entries begin with "Konto …", so "Konto:" before them would say
// it twice.
inline constexpr std::string_view kAccountLabel = "&Ziel:  ";
inline constexpr std::string_view kOverwriteCaption = "&Vorhandene überschreiben";
inline constexpr std::string_view kImpMemoryCaption = "&Projekt-Memory";
inline constexpr std::string_view kImpHistoryCaption = "&Dateiversionen";
inline constexpr std::string_view kImportCaption = "&Importieren";
inline constexpr std::string_view kVerifyCaption = "P&rüfen";
// The relink tab: each label's key focuses the field after it. The two buttons say which folder
// each chooses: a screen reader reads a button by its caption alone.
inline constexpr std::string_view kRelinkFromLabel = "&Alter Ordner:";
inline constexpr std::string_view kRelinkFromBrowseCaption = "Alten Ordner wä&hlen …";
inline constexpr std::string_view kRelinkToLabel = "&Neuer Ordner:";
inline constexpr std::string_view kRelinkToBrowseCaption = "Neuen Ordner wäh&len …";
inline constexpr std::string_view kRelinkCaption = "&Umhängen";
// Grey in the empty fields, and the folder dialogs' captions.
inline constexpr std::string_view kRelinkFromCue =
    "Der Ordner, in dem die Sitzungen bisher arbeiteten";
inline constexpr std::string_view kRelinkToCue = "Der Ordner, in den er umgezogen ist";
inline constexpr std::string_view kRelinkFromDialogTitle = "Alten Ordner wählen";
inline constexpr std::string_view kRelinkToDialogTitle = "Neuen Ordner wählen";
// Beside the progress bar while a job runs, on every tab.
inline constexpr std::string_view kStopCaption = "Abbre&chen";

inline constexpr std::array kExportTabCaptions{
    kSearchLabel,     kShowArchivedCaption, kReloadCaption,     kTickAllCaption, kTickNoneCaption,
    kExportListLabel, kExpMemoryCaption,    kExpHistoryCaption, kExportCaption,  kStopCaption};
inline constexpr std::array kImportTabCaptions{
    kOpenPackageCaption, kRulesGroupCaption, kAddRuleCaption,   kRemoveRuleCaption,
    kAccountLabel,       kOverwriteCaption,  kImpMemoryCaption, kImpHistoryCaption,
    kTickAllCaption,     kTickNoneCaption,   kImportCaption,    kVerifyCaption,
    kImportListLabel,    kStopCaption};
inline constexpr std::array kRelinkTabCaptions{
    kRelinkFromLabel, kRelinkFromBrowseCaption, kRelinkToLabel, kRelinkToBrowseCaption,
    kRelinkListLabel, kRelinkCaption,           kStopCaption};

// The access key of a caption: the character after its first "&" that is not doubled, in
// lower case (ASCII letters and the German umlauts); empty when it has none.
std::string AccessKey(std::string_view caption);
// The caption as it reads: the access mark left out, "&&" read as "&".
std::string WithoutAccessMark(std::string_view caption);
// The name a screen reader reads for a control that a label names: the label as it reads,
// without its closing colon and blanks.
std::string AccessibleName(std::string_view label);

// The export's answer when its target is the package that the import tab holds open.
std::string OpenPackageTargetText(std::string_view zipName);

// The overwrite option's tooltip, and the import tab's status line while the option is ticked,
// naming the backup folder as it is on this computer (the configuration folder need not lie in
// the user's profile).
std::string OverwriteTipText(std::string_view backupsDir);

// The about box, opened from the window's system menu. Its heading ("Mappenzug 1.0") and the
// copyright come from the executable's version resource, the notices from LIZENZEN.txt.
inline constexpr std::string_view kAboutMenuCaption = "&Über Mappenzug";
inline constexpr std::string_view kAboutDescription =
    "Überträgt die Sitzungen aus dem Code-Tab der Claude-Desktop-App mit allem, was dazugehört, "
    "auf einen anderen Computer.";
inline constexpr std::string_view kAboutLicencesLabel =
    "&Lizenzhinweise der enthaltenen Programmteile:";
inline constexpr std::string_view kOkCaption = "OK";

// F1: the guide beside the program, or the box that shows the text the program carries.
inline constexpr std::string_view kGuideFileName = "LIESMICH.txt";
inline constexpr std::string_view kGuideCaption = "Mappenzug – Anleitung";

// Asked when the window is closed during a job; each answer says what it does.
inline constexpr std::string_view kCloseWhileBusyQuestion =
    "Mappenzug arbeitet noch.\r\n\r\n"
    "„Schließen, sobald fertig“: Die Arbeit läuft zu Ende, dann schließt sich Mappenzug von "
    "selbst.\r\n"
    "„Abbrechen und schließen“: Die Arbeit hört an der nächsten sicheren Stelle auf, dann "
    "schließt sich Mappenzug.\r\n"
    "„Offen lassen“: Das Fenster bleibt offen, die Arbeit läuft weiter.";
inline constexpr std::string_view kCloseWhenDoneButton = "&Schließen, sobald fertig";
inline constexpr std::string_view kStopAndCloseButton = "&Abbrechen und schließen";
inline constexpr std::string_view kKeepOpenButton = "&Offen lassen";
// The same question once the job has ended while it was open.
inline constexpr std::string_view kCloseAfterJobQuestion =
    "Die Arbeit ist beendet.\r\n\r\nMappenzug jetzt schließen?";
inline constexpr std::string_view kCloseNowButton = "&Schließen";
// Appended to the window's caption once it waits for the job's end to close.
inline constexpr std::string_view kClosesAfterJobSuffix = " (schließt nach dem Ende der Arbeit)";
// The status while a job goes on to its next safe point after "Abbrechen".
inline constexpr std::string_view kStoppingText = "Wird abgebrochen …";

// The general error box's text: the message with a full stop appended, unless it already ends
// in a character whose code is at most that of the full stop ("." "," or a blank).
std::string WithFullStop(std::string message);

// "Claude-Sitzungen-yyyy-mm-dd.zip" for a local date.
std::string ProposedPackageName(const TDateTime& today);

// Whether a command-line argument may name a package: its extension is ".zip", ASCII case
// ignored (".zip.bak" is not).
bool HasZipExtension(std::string_view fileName);
