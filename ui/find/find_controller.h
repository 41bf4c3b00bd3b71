#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QMainWindow;
class QStatusBar;
class QTabWidget;
class QWidget;

namespace gw {

class CheckListBox;
class ConfigTree;
class FindBar;
class Node;
class OutputTreeView;
class PreviewArea;
class SearchText;
class FindTextIndex;
enum class SearchDirection;

// Find in the main window: shows and hides the find bar, decides where to search (the tree
// while its page is shown, the preview while its page is shown, the catalogue when it had the
// focus last), where a search starts (behind the current row or selection), shows the match
// and says in the status bar when nothing was found or the search wrapped around. Matching
// itself is editing/text_search's.
class FindController : public QObject {
public:
    // The window's controls that find works on, under their names in the window.
    struct Controls {
        FindBar* FindBar1;
        QTabWidget* PageControl1;  // the tree's page and the preview's
        OutputTreeView* OutputTree;
        PreviewArea* OutputMemo;
        CheckListBox* ItemsBox;  // the catalogue
        QStatusBar* StatusBar1;
    };
    // selectNode shows a node found in the tree and makes it the row acted on; showPicture
    // refreshes the catalogue's picture after a catalogue line was found.
    FindController(QMainWindow& window, const Controls& controls, ConfigTree& tree,
                   std::function<void(Node*)> selectNode, std::function<void()> showPicture);
    ~FindController() override;

    // Ctrl+F: shows the bar (the window grows at its bottom edge by the room the bar needs),
    // with the text searched last, and gives it the focus.
    void Open();
    // F3 and Shift+F3: the next or previous match of the bar's text; with no text yet, they
    // open the bar.
    void FindNext();
    void FindPrevious();
    // Escape in the bar: hides it and the window shrinks back. The focus goes to where the
    // text was last found since the bar was opened (the tree, its found row current; the
    // preview, at the found text; the catalogue, on the found line), so that the keys act on
    // what was found; when nothing was found, back to where it was before.
    void Close();

private:
    enum class Target { Tree, Preview, Catalogue };
    Target CurrentTarget() const;
    QWidget* WidgetOf(Target target) const;
    void Find(SearchDirection direction);
    // Each shows the match it finds and tells whether the search wrapped; false: none found.
    bool FindInTree(const SearchText& text, SearchDirection direction, bool& wrapped);
    bool FindInPreview(const SearchText& text, SearchDirection direction, bool& wrapped);
    bool FindInCatalogue(const SearchText& text, SearchDirection direction, bool& wrapped);

    QMainWindow& window_;
    const Controls c_;
    std::unique_ptr<FindTextIndex> index_;  // the tree's texts, kept until a change
    std::function<void(Node*)> selectNode_;
    std::function<void()> showPicture_;

    QString lastSearched_;               // the text of the last search, as typed
    QPointer<QWidget> focusBeforeFind_;  // where the focus goes back when the bar closes
    QPointer<QWidget> lastFocus_;        // the last widget outside the find bar with the focus
    int barGrowth_ = 0;                  // how much the window grew to show the bar
    // Where the text was last found since the bar was opened; Close gives it the focus.
    std::optional<Target> foundIn_;
};

}  // namespace gw
