// The plain-text highlighter: leaves text uncoloured and marks links of eleven schemes, "www"
// addresses and bare e-mail addresses, visited links in a colour of their own.
#pragma once
#include "highlighters/TxHighlighterFamily.h"
#include <functional>

class TTxURISyntax : public TTxFamilyHighlighter {
public:
    enum TURITokenKind {
        tkLineEnd,
        tkSpace,
        tkFtpLink,
        tkGopherLink,
        tkHttpLink,
        tkHttpsLink,
        tkMailtoLink,
        tkNewsLink,
        tkNntpLink,
        tkProsperoLink,
        tkTelnetLink,
        tkWaisLink,
        tkWebLink,
        tkIdentifier,
        tkNullChar
    };
    // The two standard indexes of its own after the common ones.
    enum { siURI = siSymbol + 1, siVisitedURI };
    // Answers whether a link text was visited already.
    using TTxVisitedCheck = std::function<bool(const std::string& uri)>;

    explicit TTxURISyntax(QObject* owner = nullptr);

    TTxHighlighterAttributes* CurrentTokenAttribute() const override;
    TTxCharSet IdentifierCharSet() const override;
    std::string SampleSourceText() const override;

    TTxHighlighterAttributes* URIAttri() const { return TableAttribute(atURI); }
    void SetURIAttri(const TTxHighlighterAttributes* value);
    TTxHighlighterAttributes* VisitedURIAttri() const { return TableAttribute(atVisitedURI); }
    void SetVisitedURIAttri(const TTxHighlighterAttributes* value);
    void SetVisitedCheck(TTxVisitedCheck check) { visitedCheck_ = std::move(check); }

protected:
    void Scan() override;
    void ResetLineState() override { mailRunEnd_ = -1; }

private:
    int ScanWord();
    bool ScanEmailAddress();
    bool ScanLinkBody(bool web);

    // Rows of the attribute table.
    enum TAttributeRow { atSpace, atIdentifier, atURI, atVisitedURI };
    TTxVisitedCheck visitedCheck_;
    int prefixLen_ = 0;
    // The address run found last on this line, so later starts inside it need no rescan. Only a
    // shortcut: a scan without it (one resumed from a state) finds the same.
    int mailRunStart_ = 0, mailRunEnd_ = -1, mailCutEnd_ = 0, mailLastAt_ = -1, mailLastDot_ = -1;
};
