// The HTML exporter: an XHTML 1.0 Strict page (or a fragment of one) with one CSS class per
// highlighter attribute, or the clipboard's "HTML Format" with its description block.
#pragma once
#include "editor/TxEditExport.h"
#include <unordered_map>

class TTxCustomHighlighter;

class TTxExporterHTML : public TTxCustomExporter {
public:
    explicit TTxExporterHTML(QObject* owner = nullptr);

    bool CreateHTMLFragment() const { return createHTMLFragment_; }
    void SetCreateHTMLFragment(bool value) { createHTMLFragment_ = value; }
    void ClearOutput() override;
    std::string FormatTitle() const override { return "HTML"; }

    // The CSS class of an attribute of a highlighter: "pas1-reservedword" for the attribute
    // "Reserved Word" of TTxPasSyntax.
    static std::string AttributeClassName(const TTxCustomHighlighter& highlighter, const TTxHighlighterAttributes& attribute);
    // Length of the description block in front of the page in the clipboard format.
    static constexpr int kDescriptionLength = 105;

protected:
    void CloseAttribute(bool backgroundChanged, bool foregroundChanged, TFontStyles removed) override;
    void OpenAttribute(bool backgroundChanged, bool foregroundChanged, TFontStyles added) override;
    void CloseLastAttribute() override;
    void OpenFirstAttribute(bool backgroundChanged, bool foregroundChanged, TFontStyles styles) override;
    void WriteLineBreak() override { output_ += "\r\n"; }
    std::string FooterText() override;
    std::string HeaderText() override;
    // The page head of a plain document holds nothing of the body; the clipboard's description
    // counts its bytes.
    bool HeaderBeforeBody() const override { return UseTextOutput(); }
    void ChangeTokenAttribute(const TTxHighlighterAttributes* attribute) override;
    void FillClipboard(TClipboardData& data) const override;

private:
    std::string PageHead();
    std::string StyleRule(const TTxCustomHighlighter& h, const TTxHighlighterAttributes& a);
    const std::string& ClassOf(const TTxHighlighterAttributes* attribute);

    bool createHTMLFragment_ = false;
    const TTxHighlighterAttributes* attribute_ = nullptr;
    // Classes of the current highlighter's attributes, made once per highlighter.
    std::unordered_map<const TTxHighlighterAttributes*, std::string> classes_;
    const TTxCustomHighlighter* classesOf_ = nullptr;
};
