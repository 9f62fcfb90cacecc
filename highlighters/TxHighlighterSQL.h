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

    TTxHighlighterAttributes* CommentAttri() const { return commentAttri_; }
    TTxHighlighterAttributes* ConditionalCommentAttri() const { return conditionalCommentAttri_; }
    TTxHighlighterAttributes* DataTypeAttri() const { return dataTypeAttri_; }
    TTxHighlighterAttributes* DefaultPackageAttri() const { return defaultPackageAttri_; }
    TTxHighlighterAttributes* DelimitedIdentifierAttri() const { return delimitedIdentifierAttri_; }
    TTxHighlighterAttributes* ExceptionAttri() const { return exceptionAttri_; }
    TTxHighlighterAttributes* FunctionAttri() const { return functionAttri_; }
    TTxHighlighterAttributes* IdentifierAttri() const { return identifierAttri_; }
    TTxHighlighterAttributes* KeyAttri() const { return keyAttri_; }
    TTxHighlighterAttributes* NumberAttri() const { return numberAttri_; }
    TTxHighlighterAttributes* PLSQLAttri() const { return plsqlAttri_; }
    TTxHighlighterAttributes* SpaceAttri() const { return spaceAttri_; }
    TTxHighlighterAttributes* SQLPlusAttri() const { return sqlPlusAttri_; }
    TTxHighlighterAttributes* StringAttri() const { return stringAttri_; }
    TTxHighlighterAttributes* SymbolAttri() const { return symbolAttri_; }
    TTxHighlighterAttributes* TableNameAttri() const { return tableNameAttri_; }
    TTxHighlighterAttributes* VariableAttri() const { return variableAttri_; }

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

    TTxHighlighterAttributes* commentAttri_;
    TTxHighlighterAttributes* conditionalCommentAttri_;
    TTxHighlighterAttributes* dataTypeAttri_;
    TTxHighlighterAttributes* defaultPackageAttri_;
    TTxHighlighterAttributes* delimitedIdentifierAttri_;
    TTxHighlighterAttributes* exceptionAttri_;
    TTxHighlighterAttributes* functionAttri_;
    TTxHighlighterAttributes* identifierAttri_;
    TTxHighlighterAttributes* keyAttri_;
    TTxHighlighterAttributes* numberAttri_;
    TTxHighlighterAttributes* plsqlAttri_;
    TTxHighlighterAttributes* spaceAttri_;
    TTxHighlighterAttributes* sqlPlusAttri_;
    TTxHighlighterAttributes* stringAttri_;
    TTxHighlighterAttributes* symbolAttri_;
    TTxHighlighterAttributes* tableNameAttri_;
    TTxHighlighterAttributes* variableAttri_;
};
