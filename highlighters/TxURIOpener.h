// Makes the links of a URI highlighter live in one editor: hand cursor, click to open, and
// the list of opened links that the highlighter draws as visited.
#pragma once
#include "platform/Keys.h"
#include <QObject>
#include <QPointer>
#include <deque>
#include <functional>
#include <set>
#include <string>

class QUrl;
class TCustomTxEdit;
class TTxURISyntax;
struct TBufferCoord;

class TTxURIOpener : public QObject {
public:
    // Hands a link to the desktop; tests put a spy here.
    using TUrlOpener = std::function<void(const QUrl& url)>;
    // Enough for a long session; the oldest entry goes first.
    static constexpr int MaxVisited = 1000;
    static constexpr int ClickSlop = 4;

    explicit TTxURIOpener(QObject* owner = nullptr);
    ~TTxURIOpener() override;

    bool CtrlActivatesLinks() const { return ctrlActivatesLinks_; }
    void SetCtrlActivatesLinks(bool value) { ctrlActivatesLinks_ = value; }
    TCustomTxEdit* Editor() const;
    void SetEditor(TCustomTxEdit* value);
    TTxURISyntax* URIHighlighter() const;
    void SetURIHighlighter(TTxURISyntax* value);

    bool IsVisited(const std::string& uri) const;
    int VisitedCount() const { return static_cast<int>(visitedOrder_.size()); }
    // Builds the URL a link token opens, or an invalid one for what is no link of ours.
    static QUrl LinkUrl(const std::string& text, int kind);

    TUrlOpener OpenUrl;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct NoCaseLess {
        bool operator()(const std::string& a, const std::string& b) const;
    };
    void Hook(bool on);
    void KeyDown(uint16_t& key);
    void KeyUp(uint16_t& key);
    void MouseCursor(const TBufferCoord& pos, int& cursor);
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
    bool LinkAt(const TBufferCoord& pos, std::string& token, int& kind) const;
    void OpenLink(const std::string& text, int kind);
    void AddVisited(const std::string& text);

    bool ctrlHeld_ = false;
    bool ctrlActivatesLinks_ = true;
    QPointer<TCustomTxEdit> editor_;
    bool armed_ = false;
    int downX_ = 0, downY_ = 0;
    QPointer<TTxURISyntax> highlighter_;
    std::set<std::string, NoCaseLess> visited_;
    std::deque<std::string> visitedOrder_;
};
