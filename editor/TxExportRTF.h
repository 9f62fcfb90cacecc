// The RTF exporter: a Rich Text document with a colour table of the colours in use.
#pragma once
#include "editor/TxEditExport.h"
#include <vector>

class TTxExporterRTF : public TTxCustomExporter {
public:
    explicit TTxExporterRTF(QObject* owner = nullptr);

    void ClearOutput() override;
    std::string FormatTitle() const override { return "RTF"; }

protected:
    void CloseAttribute(bool backgroundChanged, bool foregroundChanged, TFontStyles removed) override;
    void OpenAttribute(bool backgroundChanged, bool foregroundChanged, TFontStyles added) override;
    void CloseLastAttribute() override {}
    void OpenFirstAttribute(bool backgroundChanged, bool foregroundChanged, TFontStyles styles) override;
    void WriteLineBreak() override;
    std::string FooterText() override { return "}"; }
    std::string HeaderText() override;
    std::string EncodeDoubleByteChar(unsigned char lead, unsigned char trail) override;
    void FillClipboard(TClipboardData& data) const override;

private:
    // The colour's number in the table; a new colour is appended.
    int ColorIndex(uint32_t rgb);

    std::vector<uint32_t> colors_;
    // A closing code was written that still wants the blank after the next opening.
    bool codesPending_ = false;
};
