// Every view reads in every theme: a window started in one theme and switched to the other
// shows each view's text on the new theme's ground, or on the fixed colours of the comparison
// with a text colour that stands out from them.
#include "app/diff/vy_diff.h"
#include "app/find/vy_search.h"
#include "app/panels/vy_charmap.h"
#include "app/panels/vy_clipHistory.h"
#include "app/project/vy_projFiles.h"
#include "components/ShellViews.h"
#include "editor/TxEditTextBuffer.h"
#include "tests/app/test_vy_mainFixture.h"
#include "tests/support/Contrast.h"
#include "tests/support/EventLoop.h"
#include "tests/support/ShellListProbe.h"

#include <QApplication>
#include <QDir>
#include <QListWidget>
#include <QPainter>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <gtest/gtest.h>
#include <tuple>

namespace {

// A place that shows text: its picture, the text's rectangle in it, and the ground the theme
// gives it (invalid where the view fixes the ground itself).
struct TTextSpot {
    // A label for failure messages only; the checks do not depend on it.
    std::string what;
    QImage shot;
    // In the pixel coordinates of shot, so a rectangle taken from a viewport fits only a picture
    // grabbed from that same viewport.
    QRect rect;
    QColor ground;
};

// The values index kViewNames, so both must keep the same order. A new view also needs a case in
// Spots and an entry in the list of instantiated cases.
enum TView {
    vComparison, vComparisonPictures, vCharmap, vSearchHits, vFavFolders, vFavFiles, vTools, vProject, vClipboard,
    vFolderTree, vFileList
};
const char* const kViewNames[] = {"Comparison", "ComparisonPictures", "Charmap", "SearchHits", "FavFolders", "FavFiles",
                                  "Tools",      "Project",            "Clipboard", "FolderTree", "FileList"};

// Read at every call instead of being kept, so the result follows the palette in force at that
// moment; it has to be asked after the theme was switched.
QColor Base() { return QApplication::palette().color(QPalette::Base); }

// The text part of a list's first item: right of its picture, if it has one.
TTextSpot FirstItem(const std::string& what, QAbstractItemView& view)
{
    // Row 0 is taken below the view's root index, because a view may show just one branch of its
    // model, as a folder's file list does.
    const QModelIndex index = view.model()->index(0, 0, view.rootIndex());
    QApplication::processEvents();
    // The item's rectangle spans picture and text. With a picture, the left edge moves past it, by
    // 22 pixels for an icon width of 16; otherwise the picture's colours could be measured as the
    // text's.
    QRect r = view.visualRect(index);
    if (!index.data(Qt::DecorationRole).isNull())
        r.setLeft(r.left() + view.iconSize().width() + 6);
    // One pixel row is cut off at the top and at the bottom, which keeps the neighbouring items'
    // edges out of the measurement.
    return {what, view.viewport()->grab().toImage(), r.adjusted(0, 1, 0, -1), Base()};
}

// A side panel page's list with one entry.
std::vector<TTextSpot> ListEntry(TwTessivoMain& w, QWidget* page, QListWidget& list, const char* entry)
{
    // The page comes up first, so that the list is visible and laid out when FirstItem measures
    // it. The entry is appended while FirstItem reads row 0, so this measures the new entry only
    // if the list was empty before.
    w.ShowSidePanelPage(page);
    list.addItem(entry);
    return {FirstItem("list", list)};
}

class ThemedViews : public MainWindowTest, public ::testing::WithParamInterface<std::tuple<const char*, TView>> {
protected:
    // Called when the window already shows the theme under test. Each case brings up its view,
    // gives it text and returns pictures already grabbed, so the caller can judge them without
    // touching the view again.
    std::vector<TTextSpot> Spots(TwTessivoMain& w, TView view)
    {
        switch (view) {
        case vComparison: {
            // A top-level form of its own, not a tab of w, and created after the switch. The
            // fixture's member keeps it alive beyond this call.
            diff = std::make_unique<TfrTextDiff>();
            diff->resize(900, 400);
            diff->show();
            // The text has to run through the middle third of the row, the part that is measured
            // below; a short line would leave only ground there.
            const std::string text = "Eine Zeile mit Text, lang genug fuer die ganze Breite der Ansicht und mehr";
            diff->LoadFiles(dir.Write("l.txt", "gleich\ngeloescht " + text + "\nalt " + text + "\ngleich"),
                            dir.Write("r.txt", "gleich\nneu " + text + "\ngleich\nhinzu " + text));
            diff->Compare();
            // The comparison finishes some time after Compare returns. A picture grabbed before
            // Comparing turns false could still lack the coloured and aligned rows.
            EXPECT_TRUE(SpinUntil([&] { return !diff->Comparing(); }));
            QApplication::processEvents();
            std::vector<TTextSpot> spots;
            for (TKelvraTxEdit* edit : {diff->LeftEdit(), diff->RightEdit()}) {
                const QImage shot = edit->viewport()->grab().toImage();
                for (int line : {2, 3, 5}) { // deleted, modified, added
                    const int top = (line - edit->TopLine()) * edit->LineHeight();
                    const QRect row(shot.width() / 3, top, shot.width() / 3, edit->LineHeight());
                    // View counts from 0. A deleted line has no text on the right and an added one
                    // none on the left, so those blank rows are left out. The empty last value is
                    // an invalid colour: only the contrast is checked, not the ground.
                    if (!edit->Lines()->View(line - 1).empty())
                        spots.push_back({edit->objectName().toStdString() + " line " + std::to_string(line), shot, row, {}});
                }
            }
            return spots;
        }
        case vComparisonPictures: {
            // Made in the other theme: the pictures follow the switch.
            const std::string theme = std::get<0>(GetParam());
            // The window already shows the wanted theme, so it goes back to the other one first.
            // The form is created and shown there, and the second ApplyTheme then has to reach a
            // form that is not a child of w.
            w.ApplyTheme(theme == "Dark" ? "Default" : "Dark");
            diff = std::make_unique<TfrTextDiff>();
            diff->show();
            QApplication::processEvents();
            w.ApplyTheme(theme);
            QApplication::processEvents();
            std::vector<TTextSpot> spots;
            // Taken after the switch back, since the form's palette changes with the theme.
            const QColor ground = diff->palette().color(QPalette::Button);
            for (QAction* a : {diff->acDiffAlignHorz, diff->acDiffAlignVert, diff->acDiffNext, diff->acDiffPrev}) {
                QImage shot(20, 20, QImage::Format_ARGB32);
                shot.fill(ground);
                QPainter p(&shot);
                a->icon().paint(&p, QRect(2, 2, 16, 16));
                // Painting must have ended before the image is copied into the spot.
                p.end();
                spots.push_back({a->objectName().toStdString(), shot, QRect(2, 2, 16, 16), ground});
            }
            return spots;
        }
        case vCharmap: {
            w.ShowMultipanelPage(w.tsMessagesCharMap);
            TCharmapGrid& grid = *w.frCharmap->sgCharmap;
            QApplication::processEvents();
            const QImage shot = grid.viewport()->grab().toImage();
            std::vector<TTextSpot> spots;
            // Counting from the space with 32 characters to a row, 32 + 16 = 48 is "0" and 64 + 13
            // = 77 is "M". The two cells lie in neighbouring rows, so both colours of the banding
            // are checked, and the one-pixel margin keeps the cell borders out.
            for (auto [row, column] : {std::pair{0, 16}, std::pair{1, 13}}) // "0" and "M"
                spots.push_back({"cell " + std::to_string(row), shot,
                                 grid.visualRect(grid.model()->index(row, column)).adjusted(1, 1, -1, -1),
                                 BandedRowColor(QApplication::palette(), row)});
            return spots;
        }
        case vSearchHits: {
            w.ShowMultipanelPage(w.tsMessagesSearch);
            TSearchHits hits(2);
            hits[0].Caret.LineNo = 1;
            hits[1].Caret.LineNo = 2;
            // The callback returns a view, not a string. That is fine for a literal, which lives
            // as long as the program; text built inside the callback would be gone before it is
            // drawn.
            w.frSearch->Model()->SetResults(
                TSearchResults(std::move(hits), [](int) { return std::string_view("Hallo Welt, eine Fundstelle"); }), false);
            QTreeView& tree = *w.frSearch->stSearchResult;
            QApplication::processEvents();
            const QImage shot = tree.viewport()->grab().toImage();
            std::vector<TTextSpot> spots;
            // Two neighbouring rows, again one for each colour of the banding. The text is
            // measured in column 1, and the expected ground depends on the row number.
            for (int row : {0, 1})
                spots.push_back({"row " + std::to_string(row), shot,
                                 tree.visualRect(tree.model()->index(row, 1)).adjusted(0, 1, 0, -1),
                                 BandedRowColor(QApplication::palette(), row)});
            return spots;
        }
        case vFavFolders:
            return ListEntry(w, w.tsFavFolders, *w.lbFavFolders, "Projekte");
        case vFavFiles:
            return ListEntry(w, w.tsFavFiles, *w.lbFavFiles, "/home/anna/brief.txt");
        case vTools:
            return ListEntry(w, w.tsFavTools, *w.lbTools, "Werkzeug");
        case vProject:
            w.ShowSidePanelPage(w.tsProject);
            w.lbProjectFiles->SetFiles({"/home/anna/haupt.pas"}, "/home/anna/");
            return {FirstItem("list", *w.lbProjectFiles)};
        case vClipboard:
            w.ShowSidePanelPage(w.tsClipboard);
            w.ClipboardEntries().Record("Kopierter Text");
            // Without an entry there would be no first item to measure; this tells a failed
            // recording apart from a failed contrast.
            EXPECT_GT(w.lbClipboard->count(), 0);
            w.lbClipboard->clearSelection(); // the theme's selection colours are its own
            return {FirstItem("list", *w.lbClipboard)};
        case vFolderTree: {
            w.ShowSidePanelPage(w.tsFileManager);
            QDir().mkpath(QString::fromStdString(dir.File("Ordner")));
            w.vetTreeView->BrowseTo(dir.File("Ordner"));
            // This removes the selection but leaves the current index, which is still needed to
            // find the folder's row. The folder need not be the first row, so FirstItem cannot be
            // used here.
            w.vetTreeView->selectionModel()->clearSelection();
            QApplication::processEvents();
            QRect r = w.vetTreeView->visualRect(w.vetTreeView->currentIndex());
            r.setLeft(r.left() + w.vetTreeView->iconSize().width() + 6);
            return {{"tree", w.vetTreeView->viewport()->grab().toImage(), r.adjusted(0, 1, 0, -1), Base()}};
        }
        case vFileList: {
            w.ShowSidePanelPage(w.tsFileManager);
            QDir().mkpath(QString::fromStdString(dir.File("Liste")));
            dir.Write("Liste/datei.txt", "x");
            w.velListView->BrowseTo(dir.File("Liste"));
            // The folder's contents arrive through the event loop; measuring at once could meet an
            // empty list.
            EXPECT_TRUE(SpinUntil([&] { return ShownNames(*w.velListView).size() == 1; }));
            return {FirstItem("list", *w.velListView->View())};
        }
        }
        // Reached only by a value without a case above; the empty result then fails the caller's
        // first assertion.
        return {};
    }

    std::unique_ptr<TfrTextDiff> diff;
};

TEST_P(ThemedViews, TextStandsOutFromTheThemesGround)
{
    const auto [theme, view] = GetParam();
    // Started in the other theme and switched over, as the options dialog does.
    WriteSettings(std::string("[Options]\nExtendedSearch=1\nTheme=") + (std::string(theme) == "Dark" ? "Default" : "Dark") + "\n");
    // The settings must be written before this call, so that the window starts in the other theme.
    TwTessivoMain& w = Open();
    w.resize(1200, 800);
    w.show();
    QApplication::processEvents();
    w.ApplyTheme(theme);
    QApplication::processEvents();
    const std::vector<TTextSpot> spots = Spots(w, view);
    // Without this, a view that returns no spots would pass, as the loop would check nothing.
    ASSERT_FALSE(spots.empty());
    for (const TTextSpot& spot : spots) {
        ASSERT_FALSE(spot.rect.isEmpty()) << spot.what;
        const TInk ink = InkOn(spot.shot, spot.rect);
        // Names have the form #rrggbb, so alpha is ignored and a failure prints readable colours.
        if (spot.ground.isValid()) {
            EXPECT_EQ(ink.ground.name().toStdString(), spot.ground.name().toStdString()) << spot.what;
        }
        EXPECT_GE(ink.contrast, 4.5) << spot.what << ": " << ink.ink.name().toStdString() << " on "
                                     << ink.ground.name().toStdString();
    }
    // The comparison form goes before the theme is put back. The palette belongs to the whole
    // application, so a theme left in place would carry over into later tests in the same process.
    diff.reset();
    w.ApplyTheme("Default");
}

// Two themes times eleven views make 22 cases, with names such as DarkClipboard.
INSTANTIATE_TEST_SUITE_P(Cases, ThemedViews,
                         ::testing::Combine(::testing::Values("Default", "Dark"),
                                            ::testing::Values(vComparison, vComparisonPictures, vCharmap, vSearchHits, vFavFolders,
                                                              vFavFiles, vTools, vProject, vClipboard, vFolderTree,
                                                              vFileList)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param)) + kViewNames[std::get<1>(info.param)];
                         });

// Every picture of every toolbar stands out from the bar's ground (3:1, as graphics beside text
// need), in a window started in the other theme and switched over: the main bars with the print
// preview's, the side panel's pages and the tabs'.
class ThemedToolbars : public MainWindowTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(ThemedToolbars, EveryPictureShowsOnItsBarsGround)
{
    const std::string theme = GetParam();
    WriteSettings("[Options]\nTheme=" + std::string(theme == "Dark" ? "Default" : "Dark") + "\n");
    TwTessivoMain& w = Open();
    w.show();
    // These tabs are opened before the switch, so their toolbars exist for the search below and
    // their pictures were made in the other theme.
    w.OpenFileBrowserTab(dir.Path(), 0);
    w.NewDiffTab("", "");
    w.NewFindFilesTab(dir.Path(), 0);
    QApplication::processEvents();
    w.ApplyTheme(theme);
    QApplication::processEvents();
    int pictures = 0;
    // The search goes through all levels and includes bars on pages that are not showing; grab
    // draws a hidden widget as well.
    for (QToolBar* bar : w.findChildren<QToolBar*>()) {
        const QImage drawn = bar->grab().toImage();
        const QColor ground = InkOn(drawn, drawn.rect()).ground;
        const int size = bar->iconSize().height();
        std::vector<std::pair<QString, QIcon>> shown;
        for (QAction* a : bar->actions())
            shown.emplace_back(a->objectName().isEmpty() ? a->text() : a->objectName(), a->icon());
        // The bar makes a button of its own for a plain action; such a button has a default action
        // and was already collected above. What remains are buttons placed on the bar as widgets.
        for (QToolButton* b : bar->findChildren<QToolButton*>(QString(), Qt::FindDirectChildrenOnly))
            if (!b->defaultAction())
                shown.emplace_back(b->objectName().isEmpty() ? b->text() : b->objectName(), b->icon());
        for (const auto& [name, icon] : shown) {
            if (icon.isNull())
                continue;
            // The bar's ground around the picture, so that it is the commonest colour.
            QImage shot(3 * size, 3 * size, QImage::Format_RGB32);
            // With an icon size of 16 the picture covers at most 256 of 2304 pixels, so the ground
            // stays in the majority even for a solid picture.
            shot.fill(ground);
            QPainter p(&shot);
            icon.paint(&p, QRect(size, size, size, size));
            p.end();
            const TInk ink = InkOn(shot, shot.rect());
            EXPECT_GE(ink.contrast, 3.0) << bar->objectName().toStdString() << " " << name.toStdString() << ": "
                                         << ink.ink.name().toStdString() << " on " << ground.name().toStdString();
            ++pictures;
        }
    }
    // Guards against passing because few or no pictures were found.
    EXPECT_GT(pictures, 40);
    w.ApplyTheme("Default");
}

INSTANTIATE_TEST_SUITE_P(Themes, ThemedToolbars, ::testing::Values("Default", "Dark"));

} // namespace
