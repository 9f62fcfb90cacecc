// The SQL highlighter in eight dialects: the dialect picks the word lists, the identifier bytes
// and a few scanner rules (MySQL escapes and conditional comments, SQL Server brackets and @@
// words, Oracle REM lines, which of @ and : start variables); user table names join the words.
#pragma once
#include "editor/TxHighlighterHashEntries.h"
#include "highlighters/TxHighlighterFamily.h"
#include "platform/Strings.h"

enum TSQLDialect {
    sqlStandard,
    sqlInterbase6,
    sqlMSSQL7,
    sqlMySQL,
    sqlOracle,
    sqlSybase,
    sqlIngres,
    sqlMSSQL2K
};

class TTxSQLSyntax : public TTxFamilyHighlighter {
public:
    enum TSQLTokenKind {
        tkComment,
        tkDatatype,
        tkDefaultPackage,
        tkException,
        tkFunction,
        tkIdentifier,
        tkKeyword,
        tkLineEnd,
        tkNumber,
        tkSpace,
        tkPLSQL,
        tkSQLPlus,
        tkString,
        tkSymbol,
        tkTableName,
        tkUnknown,
        tkVariable,
        tkConditionalComment,
        tkDelimitedIdentifier
    };
    enum TSQLRange { rsNone, rsComment, rsString, rsConditionalComment, rsRangeCount };

    explicit TTxSQLSyntax(QObject* owner = nullptr);
    ~TTxSQLSyntax() override;

    TTxCharSet IdentifierCharSet() const override;
    std::string SampleSourceText() const override;
    bool IsReservedWord(const std::string& word) const override;
    // Copies the attributes and, from another SQL highlighter, the dialect; never the table names.
    void Assign(const TObject* source) override;

    TSQLDialect SQLDialect() const { return dialect_; }
    void SetSQLDialect(TSQLDialect value);
    // The owned list; every change to it rebuilds the words.
    TStringList& TableNames() { return tableNames_; }
    const TStringList& TableNames() const { return tableNames_; }
    void SetTableNames(const TStrings& value) { tableNames_.Assign(value); }

    TTxHighlighterAttributes* CommentAttri() const { return TableAttribute(atComment); }
    TTxHighlighterAttributes* ConditionalCommentAttri() const { return TableAttribute(atConditionalComment); }
    TTxHighlighterAttributes* DataTypeAttri() const { return TableAttribute(atDataType); }
    TTxHighlighterAttributes* DefaultPackageAttri() const { return TableAttribute(atDefaultPackage); }
    TTxHighlighterAttributes* DelimitedIdentifierAttri() const { return TableAttribute(atDelimitedIdentifier); }
    TTxHighlighterAttributes* ExceptionAttri() const { return TableAttribute(atException); }
    TTxHighlighterAttributes* FunctionAttri() const { return TableAttribute(atFunction); }
    TTxHighlighterAttributes* IdentifierAttri() const { return TableAttribute(atIdentifier); }
    TTxHighlighterAttributes* KeyAttri() const { return TableAttribute(atKey); }
    TTxHighlighterAttributes* NumberAttri() const { return TableAttribute(atNumber); }
    TTxHighlighterAttributes* PLSQLAttri() const { return TableAttribute(atPLSQL); }
    TTxHighlighterAttributes* SpaceAttri() const { return TableAttribute(atSpace); }
    TTxHighlighterAttributes* SQLPlusAttri() const { return TableAttribute(atSQLPlus); }
    TTxHighlighterAttributes* StringAttri() const { return TableAttribute(atString); }
    TTxHighlighterAttributes* SymbolAttri() const { return TableAttribute(atSymbol); }
    TTxHighlighterAttributes* TableNameAttri() const { return TableAttribute(atTableName); }
    TTxHighlighterAttributes* VariableAttri() const { return TableAttribute(atVariable); }

protected:
    void Scan() override;

private:
    void RebuildKeywords();
    // Keyword hash over the run of identifier bytes at p (NUL-terminated); len gets its length.
    unsigned WordHash(const char* p, int& len) const;
    int KeywordKind(const char* p, int& len) const;
    void AddKeyword(const std::string& word, int kind);

    void ScanIdentifier();
    void ScanNumber();
    void ScanString();
    void ScanBlockComment(int searchFrom);
    void ScanVariable();
    void ScanJoined(const char* joiners);

    TTxHashEntryList keywords_;
    TStringList tableNames_;
    TSQLDialect dialect_ = sqlStandard;
    const TTxCharSet* identTable_;
    const TTxCharValues* valueTable_;

    // Rows of the attribute table.
    enum TAttributeRow {
        atComment,
        atConditionalComment,
        atDataType,
        atDefaultPackage,
        atDelimitedIdentifier,
        atException,
        atFunction,
        atIdentifier,
        atKey,
        atNumber,
        atPLSQL,
        atSpace,
        atSQLPlus,
        atString,
        atSymbol,
        atTableName,
        atVariable
    };
};
