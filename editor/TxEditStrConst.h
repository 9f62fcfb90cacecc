// The editor's own texts: attribute names, language titles and messages (bytes in the ANSI code page).
#pragma once

// Highlighter base
inline constexpr const char* STxUnknownLanguage = "<Unknown>";
inline constexpr const char* STxDuplicateAttribute = "In der Stringliste sind Duplikate nicht erlaubt";
inline constexpr const char* STxAssignError = "%s kann nicht zu %s zugewiesen werden";
inline constexpr const char* STxMethodChainError =
    "%s.DoHandleException : MUST NOT occur any kind of exception in ExceptionHandler";

// Attribute names shared by many languages
inline constexpr const char* STxAttrComment = "Comment";
inline constexpr const char* STxAttrIdentifier = "Identifier";
inline constexpr const char* STxAttrReservedWord = "Reserved Word";
inline constexpr const char* STxAttrString = "String";
inline constexpr const char* STxAttrSpace = "Space";
inline constexpr const char* STxAttrSymbol = "Symbol";
inline constexpr const char* STxAttrNumber = "Number";

// Keyword hash lists
inline constexpr const char* STxKeywordInList = "Keyword \"%s\" already in list";

// Search engine
inline constexpr const char* STxPatternIsEmpty = "Pattern is empty";
