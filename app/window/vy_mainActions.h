// The main window's action list: one table of every command (name, category, caption, key, hint)
// in list order, and the action type that menus and toolbars show. Captions and hints are UTF-8.
#pragma once
#include "platform/Keys.h"

#include <QAction>
#include <functional>
#include <string>

// A forward declaration is enough because the header only takes a QToolBar by reference.
// GiveToolbarPictures walks the bar's actions once, so call it after the bar has been filled: an
// action added later gets no picture from that call.
class QToolBar;

// A QAction that carries one command of the list and is enabled only while two things hold
// together: the state asked for is true and a handler is set. The handler is reached in two ways.
// A click on a menu or toolbar entry emits triggered, which the constructor has connected to
// OnExecute; Execute calls OnExecute directly and emits no triggered. A checkable action that is
// clicked has its check mark flipped by Qt before the handler runs, whereas Execute leaves the
// mark as it is. Q_OBJECT is needed for the qobject_cast to TAction with which GiveToolbarPictures
// decides whether to set a tooltip.
class TAction : public QAction {
    Q_OBJECT
public:
    // None of the strings may be null: three become std::string and hint is dereferenced to see
    // whether it is empty, so pass "" for no hint. With the caption "&Öffnen..." and a key, the
    // menu text is the caption, a tab and the key's text, while the icon text and the tooltip are
    // "Öffnen"; a doubled "&&" leaves one "&". The action starts disabled through
    // QAction::setEnabled, not SetEnabled, so wanted_ stays true and the first handler enables it.
    // The connected lambda reads OnExecute at each trigger, so a handler set or replaced later
    // needs no new connection. The owner becomes the Qt parent and deletes the action.
    TAction(QObject* owner, const char* name, const char* category, const char* caption,
            TShortCut key, const char* hint, int tag);

    // The same string is set as the QObject name, and GiveToolbarPictures matches that one against
    // its picture table: "acFileOpen" finds "document-open". Use the name to identify an action,
    // since captions repeat: "Hinzufügen" stands under "Verzeichnisse" and again under "Dateien".
    std::string Name() const { return name_; }
    // Kept exactly as the table gives it, for example "Datei". The constructor puts it into none
    // of the texts Qt displays, so it tells apart equal captions only where a caller shows it too.
    std::string Category() const { return category_; }
    // The caption as passed in, with its accelerator mark and dots but without the key, unlike
    // text(), which may have a tab and the key appended. It is UTF-8, so convert it with
    // QString::fromUtf8 and don't take size() for a character count: "&Öffnen..." has 10
    // characters but 11 bytes.
    std::string Caption() const { return caption_; }
    // Modifier flags combined with a key code, such as scCtrl | 'O', or 0 for no key. Read the key
    // here and not from QAction::shortcut(), which the constructor leaves empty.
    TShortCut ShortCut() const { return shortCut_; }
    // In the table this tells the ten bookmarks of a kind apart: acGotoBookmark3 and
    // acSetBookmark3 both carry 3, so one handler can serve a whole row of ten. The other commands
    // all have 0, the same as bookmark 0, so a tag means something only together with the name.
    int Tag() const { return tag_; }

    // The command; an action without one stays disabled whatever its state says.
    std::function<void()> OnExecute;
    // Connect a handler through this and not by assigning OnExecute, because only this call works
    // out the enabled state again. An empty function disables the action but leaves wanted_ alone,
    // so a later handler brings back the state last asked for. After SetEnabled(false), for
    // instance, setting a handler leaves the action disabled until SetEnabled(true).
    void SetOnExecute(std::function<void()> handler);

    // The state in effect, not the one asked for: after SetEnabled(true) on an action without a
    // handler this still returns false.
    bool Enabled() const { return isEnabled(); }
    // Remembers the request even when no handler is set, so SetEnabled and SetOnExecute may come
    // in either order. QAction::setEnabled is not virtual and bypasses this: a state set that way
    // is not recorded in wanted_, and the next SetOnExecute or SetEnabled overwrites it.
    void SetEnabled(bool value);
    // False for an action that has never been checked, including one that is not checkable.
    bool Checked() const { return isChecked(); }
    // Makes the action checkable on first use, since Qt shows a check mark only on checkable
    // actions. That holds for SetChecked(false) too, and from then on a click flips the mark by
    // itself, so a handler whose state decides the mark should set it again. Changing the mark
    // emits toggled but not triggered, so calling this from inside the handler does not run the
    // command again.
    void SetChecked(bool value);

    // Runs the command when enabled (failures go to the application's handler); true when it ran.
    bool Execute();

private:
    // Copies, so the pointers given to the constructor need not outlive it. No setter changes
    // them; code that did would also have to renew the object name, text, icon text and tooltip,
    // which are derived from them once in the constructor.
    std::string name_, category_, caption_;
    // 0 means no key, and then no tab is added to the text. It is deliberately not handed to
    // QAction::setShortcut: Qt would then dispatch the key as well, and would treat one shared by
    // several enabled actions as ambiguous instead of letting list order decide.
    TShortCut shortCut_;
    // Fixed at construction and not read by the class itself; it is there for handlers.
    int tag_;
    // It must start as true: an action nobody has called SetEnabled on becomes usable as soon as
    // SetOnExecute gives it a handler.
    bool wanted_ = true; // the enabled state asked for, kept while no handler is connected
};

// Gives the actions of a toolbar whose names the picture table knows a picture from the desktop's
// icon theme (the style's own where the theme has none) and their caption as tooltip.
void GiveToolbarPictures(QToolBar& bar);

// X(name, category, caption, key, hint, tag). List order matters: the first action with a key
// takes it (Ctrl+Shift+R is shared by the macro commands and "&Großbuchstaben").
#define TSVO_BOOKMARK_ACTIONS(X, kind, caption, mods)                                   \
    X(ac##kind##0, "Lesezeichen", caption "&0", mods | '0', "", 0)                      \
    X(ac##kind##1, "Lesezeichen", caption "&1", mods | '1', "", 1)                      \
    X(ac##kind##2, "Lesezeichen", caption "&2", mods | '2', "", 2)                      \
    X(ac##kind##3, "Lesezeichen", caption "&3", mods | '3', "", 3)                      \
    X(ac##kind##4, "Lesezeichen", caption "&4", mods | '4', "", 4)                      \
    X(ac##kind##5, "Lesezeichen", caption "&5", mods | '5', "", 5)                      \
    X(ac##kind##6, "Lesezeichen", caption "&6", mods | '6', "", 6)                      \
    X(ac##kind##7, "Lesezeichen", caption "&7", mods | '7', "", 7)                      \
    X(ac##kind##8, "Lesezeichen", caption "&8", mods | '8', "", 8)                      \
    X(ac##kind##9, "Lesezeichen", caption "&9", mods | '9', "", 9)

// The caller passes a macro X taking six arguments, and each row expands to one use of it, so a
// new row reaches every expansion. The name is a bare token that X can declare or turn into a
// string. Renaming a row without changing the picture table compiles but loses its toolbar
// picture. The two bookmark lines add ten rows each: digit 3 of GotoBookmark gives
// acGotoBookmark3, caption "Lesezeichen &3", key scCtrl | '3' and tag 3. Every row but the last
// needs its trailing backslash, and a // comment between rows would swallow the rest of the list.
#define TSVO_ACTIONS(X)                                                                             \
    X(acMacroRecord, "Makro", "&Makro aufzeichnen", scCtrl | scShift | 'R', "", 0)                  \
    X(acMacroStop, "Makro", "Makroaufzeichnung &beenden", scCtrl | scShift | 'R', "", 0)            \
    X(acMacroPlay, "Makro", "Makro &ausführen", scCtrl | scShift | 'P', "", 0)                      \
    X(acTerminate, "Datei", "&Beenden", 0, "", 0)                                                   \
    X(acFileOpen, "Datei", "&Öffnen...", scCtrl | 'O', "", 0)                                       \
    X(acFileNew, "Datei", "&Neu", scCtrl | 'N', "", 0)                                              \
    X(acFileSave, "Datei", "&Speichern", scCtrl | 'S', "", 0)                                       \
    X(acFileSaveAs, "Datei", "Speichern &unter...", scCtrl | scShift | 'S', "", 0)                  \
    X(acFileClose, "Datei", "S&chließen", scCtrl | VK_F4, "", 0)                                    \
    X(acFilePrint, "Datei", "&Drucken...", scCtrl | 'D', "", 0)                                     \
    X(acFilePrintPreview, "Datei", "Druck&vorschau...", 0, "", 0)                                   \
    X(acFilePrintSettings, "Datei", "Drucker &einrichten...", 0, "", 0)                             \
    X(acFileSaveAll, "Datei", "&Alles speichern", 0, "", 0)                                         \
    X(acFileCloseAll, "Datei", "Alle sc&hließen", 0, "", 0)                                         \
    X(acFilePageSetup, "Datei", "Seite ein&richten...", 0, "", 0)                                   \
    X(acFileHexOpen, "Datei", "Öffnen (He&x)...", scCtrl | scAlt | 'O', "", 0)                      \
    X(acFileNewHex, "Datei", "Neu (He&x)...", scCtrl | scAlt | 'N', "", 0)                          \
    X(acFileReload, "Datei", "A&ktualisieren", 0, "", 0)                                            \
    X(acFileFindFiles, "Datei", "&In Dateien suchen", scCtrl | scShift | 'F', "", 0)                \
    X(acFileOpenFromUrl, "Datei", "Öffnen von UR&L...", 0, "", 0)                                   \
    X(acFileDiff, "Datei", "Dateien ver&gleichen", scCtrl | scShift | 'V', "", 0)                   \
    X(acFileSendAsText, "Datei", "Datei als &Nachricht versenden", scCtrl | 'M', "", 0)             \
    X(acFileSendAsAttachment, "Datei", "Datei als &Anhang versenden", scCtrl | scShift | 'M', "", 0) \
    X(acFileExportAsHTML, "Datei", "Speichern im &HTML-Format...", 0, "", 0)                        \
    X(acFileExportAsRTF, "Datei", "Speichern im &Rich Text Format (RTF)...", 0, "", 0)              \
    X(acFileNewFileManager, "Datei", "Datei-Bro&wser", scCtrl | scShift | 'D', "", 0)               \
    X(acEditCopy, "Bearbeiten", "&Kopieren", scCtrl | 'C', "", 0)                                   \
    X(acEditCut, "Bearbeiten", "&Ausschneiden", scCtrl | 'X', "", 0)                                \
    X(acEditPaste, "Bearbeiten", "&Einfügen", scCtrl | 'V', "", 0)                                  \
    X(acEditSelectAll, "Bearbeiten", "Alles &markieren", scCtrl | 'A', "", 0)                       \
    X(acEditUndo, "Bearbeiten", "&Rückgängig", scAlt | VK_BACK, "", 0)                              \
    X(acEditRedo, "Bearbeiten", "&Wiederholen", 0, "", 0)                                           \
    X(acEditFind, "Bearbeiten", "&Suchen...", scCtrl | 'F', "", 0)                                  \
    X(acEditFindAgain, "Bearbeiten", "S&uche wiederholen", VK_F3, "", 0)                            \
    X(acEditReplace, "Bearbeiten", "Erse&tzen...", scCtrl | 'R', "", 0)                             \
    X(acEditGoto, "Bearbeiten", "&Gehe zu...", scCtrl | 'G', "", 0)                                 \
    X(acEditFindBackwards, "Bearbeiten", "Suche &rückwärts wiederholen", scShift | VK_F3, "", 0)    \
    X(acEditSortLines, "Bearbeiten", "&Zeilenweise sortieren...", 0, "", 0)                         \
    X(acEditFindWord, "Bearbeiten", "Aktuelles &Wort suchen", scCtrl | VK_F3, "", 0)                \
    X(acEditFindWordBackwards, "Bearbeiten", "Aktuelles W&ort rückwärts suchen",                    \
      scCtrl | scShift | VK_F3, "", 0)                                                              \
    X(acEditCopyAsHTML, "Bearbeiten", "Kopieren im &HTML-Format", 0, "", 0)                         \
    X(acEditCopyAsRTF, "Bearbeiten", "Kopieren im &RTF-Format", 0, "", 0)                           \
    X(acEditCopyAsHTMLText, "Bearbeiten", "Kopieren als H&TML-formatierter Text", 0, "", 0)         \
    X(acEditCopyAsRTFText, "Bearbeiten", "Kopieren als RT&F-formatierter Text", 0, "", 0)           \
    X(acEditSelectionNormal, "Bearbeiten", "&Normale Auswahl", 0, "", 0)                            \
    X(acEditSelectionColumn, "Bearbeiten", "&Spaltenauswahl", 0, "", 0)                             \
    X(acEditFindExtendedDown, "Bearbeiten", "S&uche wiederholen", 0, "", 0)                         \
    X(acEditFindExtendedUp, "Bearbeiten", "Suche &rückwärts wiederholen", 0, "", 0)                 \
    X(acEditFindExtendedClear, "Bearbeiten", "Suchergebnis löschen", 0, "", 0)                      \
    X(acEditInsertGUID, "Bearbeiten", "&GUID einfügen", scCtrl | scShift | 'G', "", 0)              \
    TSVO_BOOKMARK_ACTIONS(X, GotoBookmark, "Lesezeichen ", scCtrl)                                  \
    TSVO_BOOKMARK_ACTIONS(X, SetBookmark, "Lesezeichen ", scCtrl | scShift)                         \
    X(acViewFileManager, "Ansicht", "&Dateimanager", VK_F7, "", 0)                                  \
    X(acViewHex, "Ansicht", "He&xeditor", scCtrl | scShift | 'X', "", 0)                            \
    X(acViewRefresh, "Ansicht", "&Aktualisieren", VK_F5, "", 0)                                     \
    X(acViewWordwrap, "Ansicht", "&Zeilenumbruch", scCtrl | 'W', "", 0)                             \
    X(acViewMultiPanel, "Ansicht", "&Multipanel", VK_F6, "", 0)                                     \
    X(acViewExpandFilemanager, "Ansicht", "Dateimanager expandieren/reduzieren", scShift | VK_F7, "", 0) \
    X(acViewExpandMultipanel, "Ansicht", "Multipanel expandieren/reduzieren", scShift | VK_F6, "", 0) \
    X(acViewSyncManager, "Ansicht", "Dateimanager s&ynchronisieren", 0, "", 0)                      \
    X(acViewSetFilemanagerMinWidth, "Ansicht", "Aktuelle Breite als neue Minimumbreite festlegen", 0, "", 0) \
    X(acViewSetFilemanagerMaxWidth, "Ansicht", "Aktuelle Breite als neue Maximumbreite festlegen", 0, "", 0) \
    X(acViewRestoreFilemanagerWidths, "Ansicht", "Minimum-/Maximum-Breite auf Standardwerte zurücksetzen", 0, "", 0) \
    X(acViewSetMultipanelMinHeight, "Ansicht", "Aktuelle Höhe als neue Minimumhöhe festlegen", 0, "", 0) \
    X(acViewSetMultipanelMaxHeight, "Ansicht", "Aktuelle Höhe als neue Maximumhöhe festlegen", 0, "", 0) \
    X(acViewRestoreMultipanelHeights, "Ansicht", "Minimum-/Maximum-Höhe auf Standardwerte zurücksetzen", 0, "", 0) \
    X(acViewSaveSession, "Ansicht", "Sit&zung speichern...", 0, "", 0)                              \
    X(acViewLoadSession, "Ansicht", "Sitzung &wiederherstellen...", 0, "", 0)                       \
    X(acViewFocusFilemanager, "Ansicht", "Dateiliste", VK_F12, "", 0)                               \
    X(acViewFocusEditor, "Ansicht", "Editor", VK_F11, "", 0)                                        \
    X(acFormatOem, "Format", "&OEM", scShift | VK_F8, "", 0)                                        \
    X(acFormatDos, "Format", "&DOS (CR+LF)", 0, "", 0)                                              \
    X(acFormatUnix, "Format", "Uni&x (LF)", 0, "", 0)                                               \
    X(acFormatMac, "Format", "MA&C (CR)", 0, "", 0)                                                 \
    X(acFormatUppercase, "Format", "&Großbuchstaben", scCtrl | scShift | 'R', "", 0)                \
    X(acFormatLowercase, "Format", "&Kleinbuchstaben", scCtrl | scShift | 'K', "", 0)               \
    X(acFormatIndent, "Format", "&Einrücken", scCtrl | scShift | 'I', "", 0)                        \
    X(acFormatUndent, "Format", "&Ausrücken", scCtrl | scShift | 'U', "", 0)                        \
    X(acFormatConvertToOem, "Format", "ANSI nach &OEM", 0, "", 0)                                   \
    X(acFormatConvertToAnsi, "Format", "OEM nach &ANSI", 0, "", 0)                                  \
    X(acFormatConvertToHTML, "Format", "ANSI nach &HTML", 0, "", 0)                                 \
    X(acFormatConvertHTMLToAnsi, "Format", "H&TML nach ANSI", 0, "", 0)                             \
    X(acProjectNew, "Projekt", "&Neues Projekt...", 0, "", 0)                                       \
    X(acProjectOpen, "Projekt", "Projekt &öffnen...", 0, "", 0)                                     \
    X(acProjectSave, "Projekt", "Projekt &speichern", 0, "", 0)                                     \
    X(acProjectSaveAs, "Projekt", "Projekt speichern &unter...", 0, "", 0)                          \
    X(acProjectClose, "Projekt", "Projekt s&chließen", 0, "", 0)                                    \
    X(acProjectProperties, "Projekt", "Projekt-&Eigenschaften...", 0, "", 0)                        \
    X(acProjectSyncFilemanager, "Projekt", "Projekt&verzeichnis im Dateimanager öffnen", 0, "", 0)  \
    X(acProjectAddFiles, "Projekt", "Dateien &hinzufügen", 0, "", 0)                                \
    X(acProjectRemoveFiles, "Projekt", "Dateien &entfernen", 0, "", 0)                              \
    X(acProjectOpenFile, "Projekt", "&Öffnen", 0, "", 0)                                            \
    X(acProjectSyncFileBrowser, "Projekt", "Projektverzeichnis im Datei-&Browser öffnen", 0, "", 0) \
    X(acToolsCompile, "Tools", "&Compilieren", VK_F9, "", 0)                                        \
    X(acToolsAdd, "Tools", "&Hinzufügen", 0, "", 0)                                                 \
    X(acToolsDelete, "Tools", "&Löschen", 0, "", 0)                                                 \
    X(acToolsEdit, "Tools", "&Bearbeiten", 0, "", 0)                                                \
    X(acToolsRun, "Tools", "&Starten", 0, "", 0)                                                    \
    X(acToolsSelect, "Tools", "&Auswahl", scCtrl | 'T', "", 0)                                      \
    X(acToolsUp, "Tools", "Nach &oben", 0, "", 0)                                                   \
    X(acToolsDown, "Tools", "Nach &unten", 0, "", 0)                                                \
    X(acExtrasOptions, "Extras", "&Einstellungen...", 0, "", 0)                                     \
    X(acHelpAbout, "Hilfe", "&Info...", 0, "", 0)                                                   \
    X(acHelpHomepage, "Hilfe", "-Homepage...", 0, "", 0)                                            \
    X(acHelpUpdateCheck, "Hilfe", "Nach Programm&updates suchen...", 0, "", 0)                      \
    X(acPreviewFirstPage, "Vorschau", "&Erste Seite", 0, "", 0)                                     \
    X(acPreviewLastPage, "Vorschau", "&Letzte Seite", 0, "", 0)                                     \
    X(acPreviewNextPage, "Vorschau", "&Nächste Seite", 0, "", 0)                                    \
    X(acPreviewPrevPage, "Vorschau", "&Vorige Seite", 0, "", 0)                                     \
    X(acFavFolderAdd, "Verzeichnisse", "Hinzufügen", 0, "", 0)                                      \
    X(acFavFolderEdit, "Verzeichnisse", "Bearbeiten", 0, "", 0)                                     \
    X(acFavFolderDelete, "Verzeichnisse", "Entfernen", 0, "", 0)                                    \
    X(acFavFolderOpen, "Verzeichnisse", "Öffnen", 0, "", 0)                                         \
    X(acFavFolderGoto, "Verzeichnisse", "Gehe zu", 0, "", 0)                                        \
    X(acFavFolderBrowser, "Verzeichnisse", "Datei-Browser", 0, "", 0)                               \
    X(acFavFolderFind, "Verzeichnisse", "Suchen", 0, "", 0)                                         \
    X(acFavFolderUp, "Verzeichnisse", "Nach oben", 0, "", 0)                                        \
    X(acFavFolderDown, "Verzeichnisse", "Nach unten", 0, "", 0)                                     \
    X(acFavFileAdd, "Dateien", "Hinzufügen", 0, "", 0)                                              \
    X(acFavFileDelete, "Dateien", "Entfernen", 0, "", 0)                                            \
    X(acFavFileOpen, "Dateien", "Öffnen", 0, "", 0)                                                 \
    X(acFavFileUp, "Dateien", "Nach oben", 0, "", 0)                                                \
    X(acFavFileDown, "Dateien", "Nach unten", 0, "", 0)                                             \
    X(acMessagesClear, "Mitteilungen", "&Alles löschen", 0, "", 0)                                  \
    X(acMessagesSaveToFile, "Mitteilungen", "In Datei &speichern...", 0, "", 0)                     \
    X(acMessagesCopyInNewTab, "Mitteilungen", "In neuen Editor &kopieren", 0, "", 0)                \
    X(acClipboardClear, "Zwischenablage", "Einträge &löschen", 0,                                   \
      "Entfernt alle Einträge aus der Liste", 0)                                                    \
    X(acClipboardSave, "Zwischenablage", "In Datei &speichern...", 0,                               \
      "Speichert die Aufzeichnungsliste der Zwischenablage in einer Datei", 0)                      \
    X(acClipboardPaste, "Zwischenablage", "&Einfügen", 0,                                           \
      "Fügt die aktuell markierten Daten in den aktuellen Editor ein", 0)                           \
    X(acTabsClose, "Tabs", "S&chließen", 0, "Schließt die aktive Lasche", 0)
